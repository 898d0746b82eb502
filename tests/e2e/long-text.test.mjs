// Long unbroken words in the real window: an order number, an item name, a
// room-type name, a guest name and a message word, each 2,000 characters
// without a break, wrap inside their cells on the kitchen board, the POS
// tiles, the rooms board, the folio header and the messages pane; nothing
// grows wider than the window. The sample cloud answers the screens' reads
// with its own data, one text made long.
import { test } from "node:test";
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { By, until } from "selenium-webdriver";
import { useSampleCloudAndApp } from "./support/cloud-and-app.mjs";
import { saveScreenshot } from "./support/desktop-app.mjs";
import { apiBaseUrl, clearCloudFaults, cloudAccessCookie, manager, setCloudFault } from "./support/sample-cloud.mjs";
import { assertFits, click, clickInView, literal, signIn, waitForWorkspace, SCREEN_LIMIT_MS } from "./support/workspace-ui.mjs";

const running = useSampleCloudAndApp();
const LONG = "Unbroken".repeat(250);

async function cloudGet(path) {
  const reply = await fetch(`${apiBaseUrl}/${path}`, { headers: { Cookie: await cloudAccessCookie(manager) } });
  assert.equal(reply.ok, true, `GET ${path} answered ${reply.status}`);
  return reply.json();
}

// Every GET of `path` is answered with `body` until the faults are cleared.
async function answerWith(path, body) {
  await setCloudFault({ method: "GET", path, fault: "fail", status: 200, body, times: -1 });
}

async function waitForLongText(session, what) {
  await session.wait(
    () => session.executeScript((word) => document.body.textContent.includes(word), LONG),
    SCREEN_LIMIT_MS,
    `${what} never showed the long word`,
  );
}

// Each element the selector finds, and the page itself, are no wider than
// the window; the screenshot is taken first, so a failure leaves it behind.
async function assertFitsWithScreenshot(session, selector, what) {
  const shot = await saveScreenshot(running.app.session, `long-text-${what.replaceAll(" ", "-")}`);
  console.log(`# screenshot of the ${what}: ${shot}`);
  await assertFits(session, selector, what);
}

async function openScreen(session, label) {
  const button = await session.wait(
    until.elementLocated(By.xpath(`//nav[@aria-label='Desktop operations']//button[normalize-space(.)=${literal(label)}]`)),
    SCREEN_LIMIT_MS,
    `no ${label} navigation`,
  );
  await clickInView(session, button, label);
}

test("long words wrap inside their cells on every board and pane", async (t) => {
  const { session } = running.app;
  await signIn(session, manager);
  await waitForWorkspace(session);
  t.after(() => clearCloudFaults());

  await t.test("kitchen board", async () => {
    await answerWith("pos/RESTAURANT/orders", [
      {
        id: randomUUID(),
        orderNumber: LONG,
        orderType: "TAKEAWAY",
        status: "SENT",
        customerName: LONG,
        notes: LONG,
        items: [{ id: "line-1", itemName: LONG, quantity: "1.000", notes: LONG }],
      },
    ]);
    await openScreen(session, "Kitchen orders");
    await waitForLongText(session, "the kitchen board");
    await assertFitsWithScreenshot(session, "article[aria-label^='Order ']", "kitchen ticket");
    await clearCloudFaults();
  });

  await t.test("POS tiles", async () => {
    const bootstrap = await cloudGet("pos/RESTAURANT/bootstrap");
    const category = bootstrap.categories.find((entry) => entry.items.length > 0);
    category.name = LONG;
    category.items[0].name = LONG;
    await answerWith("pos/RESTAURANT/bootstrap", bootstrap);
    await openScreen(session, "Restaurant");
    await waitForLongText(session, "the menu");
    await assertFitsWithScreenshot(session, "ul[aria-label='Menu items'] button, [aria-label='Categories'] button", "menu tile");
    await clearCloudFaults();
  });

  await t.test("rooms board and folio header", async () => {
    const desk = await cloudGet("stays/front-desk-bootstrap");
    desk.rooms[0].roomType.name = LONG;
    const stay = desk.stays.find((entry) => entry.status === "IN_HOUSE");
    stay.primaryGuest.lastName = LONG;
    await answerWith("stays/front-desk-bootstrap", desk);
    const summary = await cloudGet(`stays/${stay.id}/checkout-summary`);
    summary.stay.primaryGuest.lastName = LONG;
    await answerWith(`stays/${stay.id}/checkout-summary`, summary);

    await openScreen(session, "Front desk");
    const rooms = await session.wait(
      until.elementLocated(By.xpath("//div[@aria-label='Front desk queues']/button[.//span[normalize-space(.)='rooms']]")),
      SCREEN_LIMIT_MS,
    );
    await clickInView(session, rooms, "rooms tab");
    await waitForLongText(session, "the rooms board");
    await assertFitsWithScreenshot(session, "[role='list'][aria-label='Rooms'] article", "room card");

    const inHouse = await session.findElement(
      By.xpath("//div[@aria-label='Front desk queues']/button[.//span[normalize-space(.)='in house']]"),
    );
    await clickInView(session, inHouse, "in house tab");
    const folio = await session.wait(
      until.elementLocated(By.xpath(`//article[contains(@aria-label, ${literal(stay.stayNumber)})]//button[normalize-space(.)='Folio']`)),
      SCREEN_LIMIT_MS,
      "no folio button for the in-house stay",
    );
    await clickInView(session, folio, "Folio");
    await session.wait(until.elementLocated(By.xpath("//section[@role='dialog']//button[normalize-space(.)='Print bill']")), SCREEN_LIMIT_MS);
    await assertFitsWithScreenshot(session, "section[role='dialog']", "folio dialog");
    await click(session, "Close");
    await clearCloudFaults();
  });

  await t.test("messages pane", async () => {
    const conversations = await cloudGet("communications/conversations");
    const open = conversations[0];
    const page = await cloudGet(`communications/conversations/${open.id}/messages`);
    open.title = LONG;
    if (open.lastMessage) open.lastMessage.body = LONG;
    const message = page.items[0] ?? {
      id: randomUUID(),
      body: LONG,
      senderId: open.participants[0].id,
      createdAt: new Date().toISOString(),
      sender: open.participants[0],
    };
    message.body = `${LONG} and more`;
    page.items = [message, ...page.items.slice(1)];
    await answerWith("communications/conversations", conversations);
    await answerWith(`communications/conversations/${open.id}/messages`, page);

    await openScreen(session, "Messages");
    const entry = await session.wait(
      until.elementLocated(By.xpath(`//div[@data-pane='list']//button[.//span[normalize-space(.)=${literal(LONG)}]]`)),
      SCREEN_LIMIT_MS,
      "the long conversation is not listed",
    );
    await clickInView(session, entry, "the long conversation");
    await session.wait(
      until.elementLocated(By.xpath(`//div[@aria-live='polite']//p[starts-with(normalize-space(.), ${literal(LONG)})]`)),
      SCREEN_LIMIT_MS,
      "the long message is not shown",
    );
    await assertFitsWithScreenshot(session, "[data-pane='list'], [data-pane='list'] button, [data-pane='conversation'], div[aria-live='polite'] > div", "messages pane");
    await clearCloudFaults();
  });
});
