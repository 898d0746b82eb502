// Reading and driving the app's screens the way a user does: by the labels,
// headings and buttons they see, with real clicks and key presses.
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";

export const SCREEN_LIMIT_MS = 15_000;

const SIGN_IN_HEADING = "Sign in to this workstation";
const LOCK_HEADING = "Workstation locked";
const STATUS_STRIP = By.css('section[aria-label="Workstation status"]');

// The text as an XPath string literal, in whichever quotes it does not hold.
export function literal(text) {
  return text.includes('"') ? `'${text}'` : `"${text}"`;
}

export function buttonNamed(text) {
  return By.xpath(`//button[normalize-space(.)=${literal(text)} or @aria-label=${literal(text)}]`);
}

// Waits until the element is enabled, brings it into view and clicks it.
// Brought into view first: when the driver scrolls a scroll box (a dialog's
// own, the navigation rail) itself, its button-up can land beside the button
// and the click is lost.
export async function clickInView(session, element, what) {
  await session.wait(until.elementIsEnabled(element), SCREEN_LIMIT_MS, `not enabled: ${what}`);
  await session.executeScript((el) => el.scrollIntoView({ block: "center" }), element);
  await element.click();
}

export async function click(session, text) {
  const button = await session.wait(until.elementLocated(buttonNamed(text)), SCREEN_LIMIT_MS, `no button "${text}"`);
  await clickInView(session, button, `button "${text}"`);
}

async function waitForHeading(session, text) {
  const heading = By.xpath(`//h1[normalize-space(.)=${literal(text)}]`);
  await session.wait(until.elementLocated(heading), SCREEN_LIMIT_MS, `no "${text}" screen`);
}

export const waitForSignIn = (session) => waitForHeading(session, SIGN_IN_HEADING);
export const waitForLock = (session) => waitForHeading(session, LOCK_HEADING);

export async function waitForWorkspace(session) {
  await session.wait(until.elementLocated(STATUS_STRIP), SCREEN_LIMIT_MS, "no workspace with the status strip");
}

// Replaces what a field holds with `text`, typed key by key.
export async function typeInto(session, id, text) {
  const field = await session.wait(until.elementLocated(By.id(id)), SCREEN_LIMIT_MS);
  await session.wait(until.elementIsEnabled(field), SCREEN_LIMIT_MS);
  await field.clear();
  await field.sendKeys(text);
}

// Sets a select or an input the way a user's choice does: through the
// element's own value setter, then the events the page listens to.
export async function setFieldValue(session, element, value) {
  await session.executeScript(
    (el, wanted) => {
      const proto = el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
      Object.getOwnPropertyDescriptor(proto, "value").set.call(el, wanted);
      el.dispatchEvent(new Event("input", { bubbles: true }));
      el.dispatchEvent(new Event("change", { bubbles: true }));
    },
    element,
    value,
  );
}

export async function fieldValue(session, id) {
  return session.findElement(By.id(id)).getAttribute("value");
}

export async function signIn(session, { email, password }) {
  await waitForSignIn(session);
  await typeInto(session, "email", email);
  await typeInto(session, "password", password);
  await click(session, "Sign in");
}

export async function unlock(session, password) {
  await waitForLock(session);
  await typeInto(session, "unlock-password", password);
  await click(session, "Unlock");
}

// The text of the screen's alert box, or null when none is shown.
export async function alertText(session) {
  const alerts = await session.findElements(By.css('[role="alert"]'));
  return alerts.length === 0 ? null : (await alerts[0].getText()).trim();
}

export async function waitForAlert(session, expected) {
  await session.wait(async () => (await alertText(session)) === expected, SCREEN_LIMIT_MS, `no alert "${expected}"`);
}

export async function pageHasText(session, text) {
  return session.executeScript((wanted) => document.body.innerText.includes(wanted), text);
}

// The status strip's tiles as {label: {value, detail}}, in the strip's order.
export async function statusTiles(session) {
  // A list: the WebDriver transport does not keep an object's key order.
  const tiles = await session.executeScript(() => {
    const strip = document.querySelector('section[aria-label="Workstation status"]');
    return [...(strip?.children ?? [])].map((tile) => [...tile.querySelectorAll("p")].map((p) => p.textContent));
  });
  return Object.fromEntries(tiles.map(([label, value, detail]) => [label, { value, detail }]));
}

// Waits until the tile `label` satisfies `check` ({value, detail} -> boolean)
// and answers it.
export async function waitForTile(session, label, check, what) {
  let last;
  try {
    await session.wait(async () => {
      last = (await statusTiles(session))[label];
      return last !== undefined && check(last);
    }, SCREEN_LIMIT_MS);
  } catch {
    throw new Error(`tile "${label}" never showed ${what}; last seen ${JSON.stringify(last)}`);
  }
  return last;
}

// The outbox panel's rows as {title, aggregateId, status, errorCode, buttons},
// or null while the panel is not shown.
export async function outboxRows(session) {
  return session.executeScript(() => {
    const panel = document.querySelector('section[aria-labelledby="outbox-title"]');
    if (panel === null) return null;
    return [...panel.querySelectorAll("li")].map((row) => {
      const [title, aggregateId] = [...row.querySelectorAll("p")].map((p) => p.innerText.trim());
      return {
        title,
        aggregateId,
        status: row.querySelector('[data-slot="badge"]')?.innerText.trim() ?? null,
        errorCode: row.querySelector("code")?.innerText.trim() ?? null,
        buttons: [...row.querySelectorAll("button")].map((b) => b.innerText.trim()),
      };
    });
  });
}

// The page and every element the selector finds (at least one) are no wider
// than the window.
export async function assertFits(session, selector, what) {
  const widths = await session.executeScript(
    (css) => ({
      window: window.innerWidth,
      page: document.documentElement.scrollWidth,
      elements: [...document.querySelectorAll(css)].map((element) => element.scrollWidth),
    }),
    selector,
  );
  assert.ok(widths.elements.length > 0, `no ${what} on screen`);
  for (const width of widths.elements) {
    assert.ok(width <= widths.window, `the ${what} is ${width}px wide in a ${widths.window}px window`);
  }
  assert.ok(widths.page <= widths.window, `the page is ${widths.page}px wide in a ${widths.window}px window`);
}
