// The point-of-sale and production screens in the real window against the
// local sample cloud: a waiter sends a table order, the kitchen moves it to
// served, a cashier settles it with a card and cash split, a manager voids
// another order, a bar order taken while the cloud is away reaches the bar
// board once, a waiter's order whose answer a failing gateway lost after the
// cloud took it reaches the kitchen board once, a bartender never sees
// the restaurant or the kitchen, an unsent cart outlives a glance at the
// kitchen board and a lock but not a sign-out, and table and item names that
// carry right-to-left controls leave the screen's own words in place.
// The tests run in order on one workstation; TZ and LANG are pinned.
import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { useSampleCloudAndApp } from "./support/cloud-and-app.mjs";
import { saveScreenshot } from "./support/desktop-app.mjs";
import {
  apiBaseUrl,
  clearCloudFaults,
  cloudAccessCookie,
  cloudRequests,
  manager,
  renamePosRecord,
  setCloudFault,
} from "./support/sample-cloud.mjs";
import {
  buttonNamed,
  click,
  outboxRows,
  pageHasText,
  signIn,
  unlock,
  waitForSignIn,
  waitForTile,
  waitForWorkspace,
  SCREEN_LIMIT_MS,
} from "./support/workspace-ui.mjs";

process.env.TZ = "Africa/Lagos";
process.env.LANG = "C.UTF-8";

const waiter = { email: "waiter@harbourview.test", password: "harbour-waiter-2024" };
const kitchen = { email: "kitchen@harbourview.test", password: "harbour-kitchen-2024" };
const cashier = { email: "cashier@harbourview.test", password: "harbour-cash-2024" };
const bartender = { email: "bartender@harbourview.test", password: "harbour-bar-2024" };

const running = useSampleCloudAndApp();
// The order the waiter sends and the later steps follow.
let tableOrder;

async function cloudGet(path) {
  const reply = await fetch(`${apiBaseUrl}/${path}`, { headers: { Cookie: await cloudAccessCookie(manager) } });
  assert.equal(reply.ok, true, `GET ${path} answered ${reply.status}`);
  return reply.json();
}

// Runs a test and keeps a picture of the window when it fails, then signs
// out so the next test starts from the sign-in screen.
async function recorded(name, body) {
  try {
    await body();
  } catch (failure) {
    await saveScreenshot(running.app.session, `pos-failed-${name}`).catch(() => {});
    await signOut(running.app.session).catch(() => {});
    throw failure;
  }
}

async function signInAs(session, account) {
  await signIn(session, account);
  await waitForWorkspace(session);
}

async function signOut(session) {
  await click(session, "Sign out");
  await waitForSignIn(session);
}

async function navigationLabels(session) {
  return session.executeScript(() =>
    [...document.querySelectorAll('nav[aria-label="Desktop operations"] button')].map((b) => b.innerText.trim()),
  );
}

async function waitForText(session, text, what = `"${text}"`) {
  await session.wait(async () => pageHasText(session, text), SCREEN_LIMIT_MS, `no ${what} on screen`);
}

async function clickWithin(session, container, text) {
  const button = await session.wait(
    until.elementLocated(By.xpath(`${container}//button[normalize-space(.)="${text}" or @aria-label="${text}"]`)),
    SCREEN_LIMIT_MS,
    `no "${text}" button`,
  );
  await session.wait(until.elementIsEnabled(button), SCREEN_LIMIT_MS);
  // Panels scroll on their own; the driver does not bring a button into their view.
  await session.executeScript((element) => element.scrollIntoView({ block: "nearest" }), button);
  await button.click();
}

// Chooses an option of a select by its visible text, as a change the page hears.
async function choose(session, label, optionText) {
  const done = await session.executeScript(
    (selectLabel, wanted) => {
      const select = document.querySelector(`select[aria-label="${selectLabel}"]`);
      const option = [...(select?.options ?? [])].find((entry) => entry.text === wanted);
      if (!select || !option) return false;
      const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
      setter.call(select, option.value);
      select.dispatchEvent(new Event("change", { bubbles: true }));
      return true;
    },
    label,
    optionText,
  );
  assert.equal(done, true, `no option "${optionText}" in "${label}"`);
}

// The POS rail's buttons: 1 Menu, 2 Tables, 3 Orders (the last two carry counts).
async function railButton(session, position) {
  const button = await session.wait(
    until.elementLocated(By.xpath(`//nav[@aria-label="POS sections"]/button[${position}]`)),
    SCREEN_LIMIT_MS,
  );
  await button.click();
}

async function typeLabelled(session, label, text) {
  const field = await session.wait(until.elementLocated(By.css(`input[aria-label="${label}"]`)), SCREEN_LIMIT_MS);
  // The cart column scrolls on its own; bring the field into its view first.
  await session.executeScript((element) => element.scrollIntoView({ block: "nearest" }), field);
  await field.clear();
  await field.sendKeys(text);
}

// The first menu tile whose item is not stock-limited to nothing; answers its name.
// Whether the page holds a node at `xpath`, asked in one page script: the
// driver's own find can meet a node the page removes while it is being
// handed over, and fail with a stale element instead of answering.
function pageHasNode(session, xpath) {
  return session.executeScript(
    (path) => document.evaluate(path, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue !== null,
    xpath,
  );
}

async function addFirstItem(session) {
  const tile = await session.wait(
    until.elementLocated(By.css('ul[aria-label="Menu items"] button:not([disabled])')),
    SCREEN_LIMIT_MS,
    "no menu item to add",
  );
  const name = (await tile.getAttribute("aria-label")).split(",")[0];
  await tile.click();
  return name;
}

async function boardTickets(session, column) {
  return session.executeScript(
    (name) =>
      [...(document.querySelector(`section[aria-label="${name}"]`)?.querySelectorAll("article") ?? [])].map((ticket) =>
        ticket.getAttribute("aria-label"),
      ),
    column,
  );
}

async function waitForTicket(session, column, orderNumber) {
  await session.wait(
    async () => (await boardTickets(session, column)).includes(`Order ${orderNumber}`),
    SCREEN_LIMIT_MS,
    `order ${orderNumber} never showed in "${column}"`,
  );
}

test("a waiter takes a table order and sends it to the kitchen", () =>
  recorded("step-1", async () => {
  const { session } = running.app;
  // A new workstation is approved by the manager's first sign-in.
  await signInAs(session, manager);
  await signOut(session);

  await signInAs(session, waiter);
  const waiterScreens = await navigationLabels(session);
  assert.equal(waiterScreens.includes("Restaurant"), true);
  for (const closed of ["Bar", "Kitchen orders", "Bar orders"]) assert.equal(waiterScreens.includes(closed), false, closed);
  await click(session, "Restaurant");
  await waitForText(session, "Live menu");

  const before = new Set((await cloudGet("pos/RESTAURANT/orders")).map((order) => order.id));
  await railButton(session, 2);
  const freeTable = await session.wait(
    until.elementLocated(By.xpath('//section[@aria-label="Tables"]//button[.//*[normalize-space(.)="Available"]]')),
    SCREEN_LIMIT_MS,
    "no free table",
  );
  const tableName = (await freeTable.findElement(By.css("span.text-lg")).getText()).trim();
  await freeTable.click();
  await waitForText(session, "Build restaurant orders");
  const first = await addFirstItem(session);
  await session.findElement(buttonNamed(`Add one ${first}`)).click();
  await saveScreenshot(session, "pos-waiter-cart");

  await click(session, "Send to kitchen");
  await waitForText(session, "Order saved to the cloud.");
  await waitForText(session, "Order is empty");
  assert.equal(await pageHasText(session, "Print last invoice"), true);
  await saveScreenshot(session, "pos-waiter-sent");

  const sent = (await cloudGet("pos/RESTAURANT/orders")).filter((order) => !before.has(order.id));
  assert.equal(sent.length, 1, "exactly one new order in the cloud");
  tableOrder = sent[0];
  assert.equal(tableOrder.status, "SENT");
  assert.equal(tableOrder.table?.name, tableName);
  assert.deepEqual(
    tableOrder.items.map((item) => [item.itemName, Number(item.quantity)]),
    [[first, 2]],
  );
  await signOut(session);
  }));

test("the kitchen board shows the order and moves it through preparing, ready and served", () =>
  recorded("step-2", async () => {
  const { session } = running.app;
  await signInAs(session, kitchen);
  const kitchenScreens = await navigationLabels(session);
  assert.equal(kitchenScreens.includes("Kitchen orders"), true);
  for (const closed of ["Restaurant", "Bar", "Bar orders"]) assert.equal(kitchenScreens.includes(closed), false, closed);
  await click(session, "Kitchen orders");
  await waitForTicket(session, "New", tableOrder.orderNumber);
  await saveScreenshot(session, "pos-kitchen-board");

  const ticket = `//article[@aria-label="Order ${tableOrder.orderNumber}"]`;
  await clickWithin(session, ticket, "Start preparing");
  await waitForTicket(session, "Preparing", tableOrder.orderNumber);
  await clickWithin(session, ticket, "Mark ready");
  await waitForTicket(session, "Ready", tableOrder.orderNumber);
  await saveScreenshot(session, "pos-kitchen-ready");
  await clickWithin(session, ticket, "Mark served");
  await session.wait(
    async () => !(await pageHasNode(session, ticket)),
    SCREEN_LIMIT_MS,
    "the served ticket stayed on the board",
  );
  const served = (await cloudGet("pos/RESTAURANT/orders")).find((order) => order.id === tableOrder.id);
  assert.equal(served.status, "SERVED");
  await signOut(session);
  }));

test("a cashier settles the served order with a card (with reference) and cash split", () =>
  recorded("step-3", async () => {
  const { session } = running.app;
  await signInAs(session, cashier);
  await click(session, "Restaurant");
  await waitForText(session, "Live menu");
  await railButton(session, 2);
  const occupied = await session.wait(
    until.elementLocated(By.xpath(`//section[@aria-label="Tables"]//button[.//*[normalize-space(.)="${tableOrder.orderNumber}"]]`)),
    SCREEN_LIMIT_MS,
    "the occupied table is not marked",
  );
  await occupied.click();
  await waitForText(session, `Order ${tableOrder.orderNumber} saved`);

  const total = Number(tableOrder.total);
  const cardPart = Math.round((total * 0.6) / 100) * 100;
  const bootstrap = (await cloudGet("pos/RESTAURANT/bootstrap")).paymentMethods ?? [];
  const card = bootstrap.find((method) => method.type === "CARD");
  const cash = bootstrap.find((method) => method.type === "CASH");
  assert.ok(card && cash, "the sample hotel takes cards and cash");

  await choose(session, "Payment method 1", card.name);
  await typeLabelled(session, "Payment amount 1", String(cardPart));
  await clickWithin(session, '//section[@aria-label="Settlement"]', "Split payment");
  const remainder = await session.findElement(By.css('input[aria-label="Payment amount 2"]')).getAttribute("value");
  assert.equal(Number(remainder), total - cardPart, "the split is prefilled with what is left");
  await choose(session, "Payment method 2", cash.name);
  if (card.requiresReference) await typeLabelled(session, `${card.name} reference`, "AUTH-448812");
  await saveScreenshot(session, "pos-cashier-split");

  const confirm = await session.findElement(
    By.xpath('//section[@aria-label="Settlement"]//button[starts-with(normalize-space(.), "Confirm")]'),
  );
  await session.executeScript((element) => element.scrollIntoView({ block: "nearest" }), confirm);
  await confirm.click();
  await waitForText(session, `Order ${tableOrder.orderNumber} completed and payment confirmed.`);
  assert.equal(await pageHasText(session, "Print last payment receipt"), true);
  await saveScreenshot(session, "pos-cashier-settled");

  const from = new Date(Date.now() - 86_400_000).toISOString();
  const to = new Date(Date.now() + 86_400_000).toISOString();
  const history = await cloudGet(`pos/RESTAURANT/orders/history?from=${from}&to=${to}`);
  const completed = history.find((order) => order.id === tableOrder.id);
  assert.equal(completed.status, "COMPLETED");
  assert.deepEqual(
    completed.payments.map((payment) => [payment.paymentMethod.name, Number(payment.amount), payment.reference ?? null]),
    [
      [card.name, cardPart, card.requiresReference ? "AUTH-448812" : null],
      [cash.name, total - cardPart, null],
    ],
  );
  await signOut(session);
  }));

test("a manager voids another order with a reason", () =>
  recorded("step-4", async () => {
  const { session } = running.app;
  await signInAs(session, manager);
  await click(session, "Restaurant");
  await waitForText(session, "Live menu");
  await click(session, "Takeaway");
  await addFirstItem(session);
  await click(session, "Hold");
  await waitForText(session, "Order saved to the cloud.");

  await railButton(session, 3);
  await waitForText(session, "Orders and reprints");
  const card = await session.wait(
    // The takeaway order just held: open, with a Void button.
    until.elementLocated(
      By.xpath('//li[starts-with(@aria-label, "Order ")][.//*[normalize-space(.)="Open"]][.//button[normalize-space(.)="Void"]]'),
    ),
    SCREEN_LIMIT_MS,
    "no order to void",
  );
  const label = await card.getAttribute("aria-label");
  const orderNumber = label.slice("Order ".length);
  await clickWithin(session, `//li[@aria-label="${label}"]`, "Void");
  const reason = await session.wait(until.elementLocated(By.css('input[placeholder="Describe the mistake"]')), SCREEN_LIMIT_MS);
  await reason.sendKeys("Guest changed their mind");
  await saveScreenshot(session, "pos-manager-void-form");
  await clickWithin(session, `//li[@aria-label="${label}"]`, "Void order");
  await session.wait(
    async () => !(await pageHasNode(session, '//input[@placeholder="Describe the mistake"]')),
    SCREEN_LIMIT_MS,
    "the void form stayed open",
  );
  await session.wait(
    async () =>
      session.executeScript(
        (wanted) => document.querySelector(`li[aria-label="${wanted}"] [data-slot="badge"]`)?.textContent === "Voided",
        label,
      ),
    SCREEN_LIMIT_MS,
    "the order is not shown voided",
  );
  await saveScreenshot(session, "pos-manager-voided");
  await clickWithin(session, '//nav[@aria-label="POS sections"]', "Menu");
  await waitForText(session, `Order ${orderNumber} was voided.`);
  await signOut(session);
  }));

test("a bar order sent with the cloud stopped is queued, waits in the outbox and reaches the bar board once", () =>
  recorded("step-5", async () => {
  const { session } = running.app;
  await signInAs(session, bartender);
  const labels = await navigationLabels(session);
  assert.equal(labels.includes("Restaurant"), false, "a bartender has no restaurant");
  assert.equal(labels.includes("Kitchen orders"), false, "a bartender has no kitchen board");
  assert.equal(labels.includes("Bar") && labels.includes("Bar orders"), true, "a bartender has the bar and its board");

  const before = new Set((await cloudGet("pos/BAR/orders")).map((order) => order.id));
  await click(session, "Bar");
  await waitForText(session, "Live menu");
  await running.cloud.goOffline();
  await click(session, "Takeaway");
  const drink = await addFirstItem(session);
  await click(session, "Send to bar");
  await waitForText(session, "Order saved locally and will sync automatically.");
  assert.equal(await pageHasText(session, "Print last invoice"), true);
  await saveScreenshot(session, "pos-bar-queued");

  await click(session, "Overview");
  await session.wait(async () => (await outboxRows(session)) !== null, SCREEN_LIMIT_MS, "no outbox panel");
  const rows = await outboxRows(session);
  assert.equal(rows.length, 1);
  assert.equal(rows[0].title, "Pos Order Create");
  assert.match(rows[0].aggregateId, /^DESKTOP-[0-9a-f-]{36}$/);
  assert.equal(rows[0].status, "pending");
  await waitForTile(session, "Sync queue", (tile) => tile.value === "1 waiting", "1 waiting");
  await saveScreenshot(session, "pos-bar-outbox");

  await running.cloud.goOnline();
  await click(session, "Retry pending");
  await session.wait(async () => (await outboxRows(session)) === null, SCREEN_LIMIT_MS, "the order stayed in the outbox");

  await click(session, "Bar orders");
  const fresh = (await cloudGet("pos/BAR/orders")).filter((order) => !before.has(order.id));
  assert.equal(fresh.length, 1, "the queued order reached the cloud exactly once");
  assert.deepEqual(fresh[0].items.map((item) => item.itemName), [drink]);
  await waitForTicket(session, "New", fresh[0].orderNumber);
  const shown = (await boardTickets(session, "New")).filter((ticket) => ticket === `Order ${fresh[0].orderNumber}`);
  assert.equal(shown.length, 1, "one ticket on the bar board");
  await saveScreenshot(session, "pos-bar-board");
  await signOut(session);
  }));

test("a waiter's order the cloud took before its gateway answered 502 reaches the kitchen board once", () =>
  recorded("step-6", async () => {
  const { session } = running.app;
  const ordersPath = "/api/v1/pos/RESTAURANT/orders";
  const before = new Set((await cloudGet("pos/RESTAURANT/orders")).map((order) => order.id));
  const postsBefore = (await cloudRequests(ordersPath)).filter((request) => request.method === "POST").length;
  await signInAs(session, waiter);
  await click(session, "Restaurant");
  await waitForText(session, "Live menu");
  await click(session, "Takeaway");
  await addFirstItem(session);

  await setCloudFault({ method: "POST", path: "pos/RESTAURANT/orders", fault: "applied-fail", status: 502 });
  try {
    await click(session, "Send to kitchen");
    // Not a refusal: the order waits under its own reference, so nothing
    // invites the waiter to send it again as a new one.
    await waitForText(session, "Order saved locally and will sync automatically.");
  } finally {
    await clearCloudFaults();
  }
  assert.equal(await pageHasText(session, "could not be completed"), false);
  await saveScreenshot(session, "pos-waiter-gateway-502");
  const taken = (await cloudGet("pos/RESTAURANT/orders")).filter((order) => !before.has(order.id));
  assert.equal(taken.length, 1, "the cloud took the order before the gateway failed");
  const sent = (await cloudRequests(ordersPath)).filter((request) => request.method === "POST").slice(postsBefore);
  assert.equal(sent.length, 1);
  const reference = JSON.parse(sent[0].body).clientReference;

  // The replay sends it again under the same reference; the cloud knows it.
  await click(session, "Overview");
  await session.wait(
    async () => {
      const posts = (await cloudRequests(ordersPath)).filter(
        (request) => request.method === "POST" && JSON.parse(request.body).clientReference === reference,
      );
      if (posts.length >= 2) return true;
      const retry = await session.findElements(buttonNamed("Retry pending"));
      if (retry.length > 0) await retry[0].click().catch(() => {});
      return false;
    },
    SCREEN_LIMIT_MS,
    "the queued order was never replayed",
  );
  await session.wait(async () => (await outboxRows(session)) === null, SCREEN_LIMIT_MS, "the order stayed in the outbox");
  await signOut(session);

  const fresh = (await cloudGet("pos/RESTAURANT/orders")).filter((order) => !before.has(order.id));
  assert.equal(fresh.length, 1, "exactly one order in the cloud");
  await signInAs(session, kitchen);
  await click(session, "Kitchen orders");
  await waitForTicket(session, "New", fresh[0].orderNumber);
  const shown = (await boardTickets(session, "New")).filter((ticket) => ticket === `Order ${fresh[0].orderNumber}`);
  assert.equal(shown.length, 1, "one ticket on the kitchen board");
  await saveScreenshot(session, "pos-kitchen-after-gateway-502");
  await signOut(session);
  }));

async function cartLines(session) {
  return session.executeScript(() =>
    [...document.querySelectorAll('ol[aria-label="Cart lines"] > li')].map((line) => line.querySelector("p")?.textContent),
  );
}

test("an unsent cart outlives a glance at the kitchen board and a lock, and a sign-out forgets it", () =>
  recorded("step-7", async () => {
  const { session } = running.app;
  await signInAs(session, manager);
  await click(session, "Restaurant");
  await waitForText(session, "Live menu");
  await click(session, "Takeaway");
  const item = await addFirstItem(session);
  assert.deepEqual(await cartLines(session), [item]);

  await click(session, "Kitchen orders");
  await waitForText(session, "New tickets refresh automatically every 10 seconds.");
  await click(session, "Restaurant");
  await waitForText(session, "Live menu");
  assert.deepEqual(await cartLines(session), [item], "the cart came back after the kitchen board");

  await click(session, "Lock");
  await unlock(session, manager.password);
  await waitForWorkspace(session);
  await click(session, "Restaurant");
  await waitForText(session, "Live menu");
  assert.deepEqual(await cartLines(session), [item], "the cart came back after the lock");
  await saveScreenshot(session, "pos-cart-after-lock");

  await signOut(session);
  await signInAs(session, manager);
  await click(session, "Restaurant");
  await waitForText(session, "Order is empty");
  assert.deepEqual(await cartLines(session), []);
  await signOut(session);
  }));

test("table and item names with right-to-left controls leave the screen's own words in place", () =>
  recorded("step-8", async () => {
  const { session } = running.app;
  const bootstrap = await cloudGet("pos/RESTAURANT/bootstrap");
  const taken = new Set(bootstrap.orders.map((order) => order.table?.id).filter(Boolean));
  const table = bootstrap.tables.find((entry) => !taken.has(entry.id));
  const item = bootstrap.categories.flatMap((category) => category.items).find((entry) => !entry.stockControlled);
  assert.ok(table && item, "the sample restaurant has a free table and an item without stock control");
  // U+202E RIGHT-TO-LEFT OVERRIDE: left to run on, it would turn the rest of the line around.
  const tableName = "\u202eVIP booth 3";
  const itemName = "\u202egpj.exe";
  await renamePosRecord("table", table.id, tableName);
  await renamePosRecord("menuItem", item.id, itemName);
  try {
    await signInAs(session, waiter);
    await click(session, "Restaurant");
    await waitForText(session, "Live menu");
    await railButton(session, 2);
    const card = await session.wait(
      until.elementLocated(By.xpath(`//section[@aria-label="Tables"]//button[.//bdi[.=${JSON.stringify(tableName)}]]`)),
      SCREEN_LIMIT_MS,
      "the renamed table is not listed",
    );
    await saveScreenshot(session, "pos-bidi-tables");
    await card.click();
    await waitForText(session, "Build restaurant orders");
    const tile = await session.wait(
      until.elementLocated(By.css(`ul[aria-label="Menu items"] button[aria-label^="${itemName},"]`)),
      SCREEN_LIMIT_MS,
      "the renamed item is not on the menu",
    );
    await tile.click();
    await tile.click();
    await saveScreenshot(session, "pos-bidi-cart");
    const before = new Set((await cloudGet("pos/RESTAURANT/orders")).map((order) => order.id));
    await click(session, "Send to kitchen");
    await waitForText(session, "Order saved to the cloud.");
    const sent = (await cloudGet("pos/RESTAURANT/orders")).filter((order) => !before.has(order.id));
    assert.equal(sent.length, 1);

    await railButton(session, 3);
    await waitForText(session, "Orders and reprints");
    const shown = await session.wait(
      async () =>
        session.executeScript(
          (label, name) => {
            const card = document.querySelector(`li[aria-label="${label}"]`);
            const place = [...(card?.querySelectorAll("p") ?? [])].find((p) => p.querySelector("bdi")?.textContent === name);
            if (!place) return null;
            const chips = [...card.querySelectorAll("div.mt-3 > span:not(.ml-auto)")].map((chip) => [
              chip.textContent,
              chip.querySelector("bdi")?.textContent,
            ]);
            return { after: place.textContent.slice(name.length), first: place.firstChild?.nodeName, chips };
          },
          `Order ${sent[0].orderNumber}`,
          tableName,
        ),
      SCREEN_LIMIT_MS,
      "the new order is not listed with its table",
    );
    // The table's name sits in its own isolate, the screen's " · 1 line" after it.
    assert.equal(shown.first, "BDI");
    assert.equal(shown.after, " · 1 line");
    assert.deepEqual(shown.chips, [[`2× ${itemName}`, itemName]]);
    await session.executeScript(
      (label) => document.querySelector(`li[aria-label="${label}"]`)?.scrollIntoView({ block: "center" }),
      `Order ${sent[0].orderNumber}`,
    );
    await saveScreenshot(session, "pos-bidi-orders");
    await signOut(session);
  } finally {
    await renamePosRecord("table", table.id, table.name);
    await renamePosRecord("menuItem", item.id, item.name);
  }
  }));
