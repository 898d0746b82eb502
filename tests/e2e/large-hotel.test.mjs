// The busiest screens at a large hotel (the sample cloud's --large hotel:
// 2,500 reservations and stays, 300 menu items per outlet) in the real window:
// the overview, the front desk with its long queues, a search typed and
// cleared, a guest's folio, and the restaurant's menu with a search. The long
// lists and the menu draw only the rows near the view, yet scrolling reaches
// every row.
process.env.TZ = "Africa/Lagos";
process.env.LANG = "C.UTF-8";
delete process.env.LC_ALL;
delete process.env.LANGUAGE;

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, Key, until } from "selenium-webdriver";
import { useSampleCloudAndApp } from "./support/cloud-and-app.mjs";
import { invokeFromPage, saveScreenshot } from "./support/desktop-app.mjs";
import { apiBaseUrl, manager } from "./support/sample-cloud.mjs";
import { clickInView, literal, signIn, waitForWorkspace, SCREEN_LIMIT_MS } from "./support/workspace-ui.mjs";

const running = useSampleCloudAndApp({ large: true });

// Several of the client's 12 s attempts at the first large answer, on a slow machine.
const FIRST_LOAD_LIMIT_MS = 90_000;

function located(session, xpath, what = xpath) {
  return session.wait(until.elementLocated(By.xpath(xpath)), SCREEN_LIMIT_MS, `not found: ${what}`);
}

async function press(session, xpath, what) {
  await clickInView(session, await located(session, xpath, what), what);
}

const nav = (label) => `//nav[@aria-label='Desktop operations']//button[normalize-space(.)=${literal(label)}]`;
const tab = (label) => `//div[@aria-label='Front desk queues']/button[.//span[normalize-space(.)=${literal(label)}]]`;
const listRows = (label) => `//div[@role='list'][@aria-label=${literal(label)}]/article`;

// The accessible names of the list's rows now in the document.
function rowNames(session, label) {
  return session.executeScript(
    (wanted) => [...document.querySelectorAll(`[role="list"][aria-label="${wanted}"] > article`)].map((row) => row.getAttribute("aria-label")),
    label,
  );
}

// Replaces the field's text by key presses, as a user does (an empty text
// selects everything and deletes it).
async function typeSearch(session, label, text) {
  const field = await located(session, `//input[@aria-label=${literal(label)}]`);
  await field.sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  if (text !== "") await field.sendKeys(text);
}

test("a manager works the overview, the front desk and the restaurant at a hotel of thousands of bookings", async () => {
  const { session } = running.app;
  await session.wait(async () => (await session.getTitle()) === "Korvane ERP Desktop", SCREEN_LIMIT_MS);
  await signIn(session, manager);
  await waitForWorkspace(session);

  // Under the sanitizers on a busy machine, the cloud's first answer for
  // thousands of bookings can outlast the client's 12 s limit, and with
  // nothing saved yet the workstation has no copy to fall back on; it is
  // asked again, as a clerk presses refresh, until the answer arrives and is
  // saved for the screens.
  let lastError = null;
  const snapshot = await session.wait(
    async () => {
      const answer = await invokeFromPage(session, "load_operational_snapshot", { apiBaseUrl, area: "FRONT_DESK" });
      lastError = answer.error;
      return answer.ok ? answer : null;
    },
    FIRST_LOAD_LIMIT_MS,
    "the large hotel's front desk never loaded",
  ).catch((error) => assert.fail(`${error.message}: ${JSON.stringify(lastError)}`));
  const { reservations, stays } = snapshot.value.data;
  assert.ok(reservations.length >= 2500 && stays.length >= 2500, "the large hotel is served");
  const inHouse = stays.filter((stay) => stay.status === "IN_HOUSE");
  const arrivals = reservations.filter((r) => r.status === "CONFIRMED" || r.status === "PENDING");
  const name = (r) => `${r.primaryGuest.firstName} ${r.primaryGuest.lastName} ${r.confirmationCode}`;

  // The overview's figures.
  await press(session, nav("Overview"), "Overview");
  const glance = await located(session, "//section[@aria-label='Today at a glance']");
  assert.match(await glance.getAttribute("textContent"), new RegExp(`${inHouse.length} in-house stays`));
  await saveScreenshot(session, "large-hotel-overview");

  // The front desk opens on arrivals: every one is counted, a screenful is drawn.
  await press(session, nav("Front desk"), "Front desk");
  await located(session, listRows("Arrivals"), "the first arrival");
  const arrivalsTab = await located(session, tab("arrivals"));
  assert.equal((await arrivalsTab.getText()).match(/(\d+)$/)?.[1], String(arrivals.length));
  const drawn = await rowNames(session, "Arrivals");
  assert.equal(drawn[0], name(arrivals[0]));
  assert.ok(drawn.length < 200, `only the rows near the view are drawn, not ${drawn.length}`);
  await saveScreenshot(session, "large-hotel-front-desk-arrivals");
  // Scrolled to the end, the last arrival is there, in the list's order.
  await session.executeScript(() => window.scrollTo(0, document.documentElement.scrollHeight));
  await session.wait(
    async () => (await rowNames(session, "Arrivals")).at(-1) === name(arrivals.at(-1)),
    SCREEN_LIMIT_MS,
    "the last arrival never came into view",
  );
  await saveScreenshot(session, "large-hotel-front-desk-arrivals-end");
  await session.executeScript(() => window.scrollTo(0, 0));

  // A search on reservations narrows the longest list to the one booking, and clearing it brings all back.
  await press(session, tab("reservations"), "reservations tab");
  await located(session, listRows("Reservations"));
  const wanted = reservations.at(-1);
  await typeSearch(session, "Search front desk", wanted.confirmationCode);
  await session.wait(
    async () => JSON.stringify(await rowNames(session, "Reservations")) === JSON.stringify([name(wanted)]),
    SCREEN_LIMIT_MS,
    `the search never showed ${wanted.confirmationCode} alone`,
  );
  await saveScreenshot(session, "large-hotel-front-desk-search");
  await typeSearch(session, "Search front desk", "");
  await session.wait(async () => (await rowNames(session, "Reservations"))[0] === name(reservations[0]), SCREEN_LIMIT_MS);

  // The first in-house guest's folio.
  await press(session, tab("in house"), "in house tab");
  await located(session, listRows("In-house guests"));
  await press(session, `(${listRows("In-house guests")}//button[normalize-space(.)='Folio'])[1]`, "the first folio");
  const dialog = await located(session, "//section[@role='dialog'][@aria-label='Guest folio']");
  await located(session, "//section[@role='dialog']//div[@aria-label='Folio sections']", "the loaded folio");
  assert.match(await dialog.getText(), new RegExp(inHouse[0].stayNumber));
  await saveScreenshot(session, "large-hotel-folio");
  await press(session, "//section[@role='dialog']//button[@aria-label='Close']", "Close");

  // The restaurant's menu and a search in it.
  await press(session, nav("Restaurant"), "Restaurant");
  await located(session, "//ul[@aria-label='Menu items']/li", "the first menu tile");
  const tiles = () =>
    session.executeScript(() => [...document.querySelectorAll('ul[aria-label="Menu items"] button')].map((b) => b.getAttribute("aria-label")));
  const menu = await invokeFromPage(session, "load_pos_bootstrap", { apiBaseUrl, outlet: "RESTAURANT" });
  assert.ok(menu.ok, JSON.stringify(menu.error));
  const menuItems = menu.value.data.categories.flatMap((category) => category.items);
  assert.ok(menuItems.length >= 300);
  const firstTiles = await tiles();
  assert.ok(firstTiles[0].startsWith(`${menuItems[0].name},`), "the menu starts with the catalogue's first item");
  assert.ok(firstTiles.length < 150, `only the tiles near the view are drawn, not ${firstTiles.length}`);
  await saveScreenshot(session, "large-hotel-restaurant");
  // Scrolled to the end of its column, the menu offers the catalogue's last item.
  await session.executeScript(() => {
    const column = document.querySelector('ul[aria-label="Menu items"]').closest(".overflow-y-auto");
    column.scrollTop = column.scrollHeight;
  });
  await session.wait(
    async () => (await tiles()).at(-1)?.startsWith(`${menuItems.at(-1).name},`),
    SCREEN_LIMIT_MS,
    "the last menu item never came into view",
  );
  await saveScreenshot(session, "large-hotel-restaurant-end");
  await session.executeScript(() => {
    document.querySelector('ul[aria-label="Menu items"]').closest(".overflow-y-auto").scrollTop = 0;
  });
  await typeSearch(session, "Search food or drink", " 299");
  await session.wait(async () => {
    const shown = await tiles();
    return shown.length > 0 && shown.every((label) => label.includes(" 299"));
  }, SCREEN_LIMIT_MS, "the menu search never narrowed the tiles");
  await saveScreenshot(session, "large-hotel-restaurant-search");
});
