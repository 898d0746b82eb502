// Printing from the screens in the real window: a settled point-of-sale order
// prints its payment receipt, and a reservation taken while the cloud is away
// prints its acknowledgement with the pending-sync warning. The receipts go
// through a private CUPS scheduler to a loopback "printer" that keeps the
// bytes it receives. TZ and LANG are pinned.
process.env.TZ = "Africa/Lagos";
process.env.LANG = "C.UTF-8";
delete process.env.LC_ALL;
delete process.env.LANGUAGE;

import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { invokeFromPage, startDesktopApp, saveScreenshot } from "./support/desktop-app.mjs";
import { RECEIPT_PREAMBLE, RECEIPT_RULE, RECEIPT_TRAILER, startDefaultReceiptQueue, startHungPrintServer } from "./support/private-cupsd.mjs";
import { apiBaseUrl, cloudAccessCookie, manager, startSampleCloud } from "./support/sample-cloud.mjs";
import { click, pageHasText, setFieldValue, signIn, waitForSignIn, waitForWorkspace, SCREEN_LIMIT_MS } from "./support/workspace-ui.mjs";


const cashier = { email: "cashier@harbourview.test", password: "harbour-cash-2024" };
const frontDesk = { email: "frontdesk@harbourview.test", password: "harbour-desk-2024" };

let queue;
let cups;
let printer;
let cloud;
let app;
let hung;

before(async () => {
  // The app inherits the driver's environment: it reaches only this scheduler.
  queue = await startDefaultReceiptQueue("Front-Desk-Receipt");
  ({ cups, printer } = queue);
  cloud = await startSampleCloud();
  app = await startDesktopApp();
});

after(async () => {
  try {
    await app?.stop();
  } finally {
    await cloud?.stop();
    await hung?.close();
    await queue?.stop();
  }
});

// Runs a test and keeps a picture of the window when it fails.
async function recorded(name, body) {
  try {
    await body();
  } catch (failure) {
    await saveScreenshot(app.session, `screen-printing-failed-${name}`).catch(() => {});
    throw failure;
  }
}

// The next job's text lines: the ESC/POS framing checked and taken off.
async function nextReceiptLines() {
  const job = await printer.nextJob();
  assert.deepEqual(job.subarray(0, RECEIPT_PREAMBLE.length), RECEIPT_PREAMBLE, "the job starts with the printer set-up");
  assert.deepEqual(job.subarray(job.length - RECEIPT_TRAILER.length), RECEIPT_TRAILER, "the job ends with feed and cut");
  const lines = job.subarray(RECEIPT_PREAMBLE.length, job.length - RECEIPT_TRAILER.length).toString("latin1").split("\r\n");
  assert.equal(lines.pop(), "", "every line ends with CR LF");
  for (const line of lines) assert.match(line, /^[\x20-\x7e]{0,48}$/, `printable ASCII within 48 columns: ${JSON.stringify(line)}`);
  return lines;
}

// A label and a value as the receipt's two-column lines print them.
const pair = (label, value) => `${label.padEnd(15)}  ${value.padStart(31)}`;

async function cloudRequest(method, path, body) {
  const reply = await fetch(`${apiBaseUrl}/${path}`, {
    method,
    headers: { Cookie: await cloudAccessCookie(manager), ...(body ? { "Content-Type": "application/json" } : {}) },
    body: body ? JSON.stringify(body) : undefined,
  });
  assert.equal(reply.ok, true, `${method} ${path} answered ${reply.status}`);
  return reply.json();
}

async function waitForText(session, text) {
  await session.wait(async () => pageHasText(session, text), SCREEN_LIMIT_MS, `the page never showed "${text}"`);
}

function located(session, xpath, what = xpath) {
  return session.wait(until.elementLocated(By.xpath(xpath)), SCREEN_LIMIT_MS, `not found: ${what}`);
}

// Clicks the element after bringing it into view: panels and dialogs scroll on their own.
async function press(session, xpath, what) {
  const element = await located(session, xpath, what);
  await session.wait(until.elementIsEnabled(element), SCREEN_LIMIT_MS, `not enabled: ${what}`);
  await session.executeScript((el) => el.scrollIntoView({ block: "center" }), element);
  await element.click();
}

const button = (scope, name) => `${scope}//button[normalize-space(.)="${name}" or @aria-label="${name}"]`;

async function setValue(session, xpath, value) {
  await setFieldValue(session, await located(session, xpath), value);
}

// Numbers as the page's locale writes them on the receipt.
async function localeNumbers(session, values) {
  return session.executeScript((list) => list.map((value) => Number(value).toLocaleString()), values);
}

test("a settled restaurant order prints its payment receipt with its lines and total", () =>
  recorded("pos", async () => {
    const { session } = app;
    // A new workstation is linked by a manager first; the cashier signs in after.
    await signIn(session, manager);
    await waitForWorkspace(session);
    await click(session, "Sign out");
    await waitForSignIn(session);
    await signIn(session, cashier);
    await waitForWorkspace(session);
    await click(session, "Restaurant");
    await waitForText(session, "Live menu");

    // A takeaway order of one item, sent to the kitchen from the screen.
    const before = new Set((await cloudRequest("GET", "pos/RESTAURANT/orders")).map((order) => order.id));
    await click(session, "Takeaway");
    await press(session, '//ul[@aria-label="Menu items"]//button[not(@disabled)]', "a menu item");
    await click(session, "Send to kitchen");
    await waitForText(session, "Order saved to the cloud.");
    const sent = (await cloudRequest("GET", "pos/RESTAURANT/orders")).filter((order) => !before.has(order.id));
    assert.equal(sent.length, 1, "exactly one new order in the cloud");
    const order = sent[0];
    // The kitchen's side is not under test here: the cloud is told it is served.
    for (const status of ["PREPARING", "READY", "SERVED"]) {
      await cloudRequest("POST", `pos/RESTAURANT/orders/${order.id}/production-status`, { status });
    }

    // The cashier's side: the served order from the orders list, paid in cash.
    await press(session, '//nav[@aria-label="POS sections"]/button[3]', "Orders");
    await waitForText(session, "Orders and reprints");
    await press(session, `//li[@aria-label="Order ${order.orderNumber}"]//button[normalize-space(.)="Take payment"]`, `payment of ${order.orderNumber}`);
    await located(session, '//section[@aria-label="Settlement"]', "the settlement panel");
    const methods = (await cloudRequest("GET", "pos/RESTAURANT/bootstrap")).paymentMethods ?? [];
    const cash = methods.find((method) => method.type === "CASH");
    assert.ok(cash, "the sample hotel takes cash");
    const methodValue = await session.executeScript(
      (name) => [...(document.querySelector('select[aria-label="Payment method 1"]')?.options ?? [])].find((o) => o.text === name)?.value ?? null,
      cash.name,
    );
    assert.ok(methodValue, "cash is offered");
    await setValue(session, '//select[@aria-label="Payment method 1"]', methodValue);
    await setValue(session, '//input[@aria-label="Payment amount 1"]', String(Number(order.total)));
    await press(session, '//section[@aria-label="Settlement"]//button[starts-with(normalize-space(.), "Confirm")]', "Confirm");
    await waitForText(session, `Order ${order.orderNumber} completed and payment confirmed.`);

    await click(session, "Print last payment receipt");
    const lines = await nextReceiptLines();
    await saveScreenshot(session, "screen-printing-pos-settled");

    const [total, ...amounts] = await localeNumbers(session, [
      order.total,
      ...order.items.map((item) => Number(item.unitPrice) * Number(item.quantity)),
    ]);
    assert.ok(lines.some((line) => line.trim() === "Restaurant order payment receipt"), "the payment receipt's title");
    assert.ok(lines.includes(pair("Reference", order.orderNumber)), "the order's reference");
    assert.ok(lines.includes(pair("Service", "Takeaway")), "the service");
    order.items.forEach((item, index) => {
      const row = `${item.itemName.slice(0, 29).padEnd(29)} ${String(Number(item.quantity)).padStart(6)} ${amounts[index].padStart(11)}`;
      assert.ok(lines.includes(row), `the line ${JSON.stringify(row)} in ${JSON.stringify(lines, null, 1)}`);
    });
    assert.ok(lines.includes(pair("Total", `${order.currency} ${total}`)), `the total ${total} in ${JSON.stringify(lines, null, 1)}`);
    assert.ok(!lines.some((line) => line.includes("PENDING CLOUD SYNC")), "a synced payment carries no warning");
  }));

test("a reservation taken with the cloud stopped prints its acknowledgement with the pending-sync warning", () =>
  recorded("front-desk", async () => {
    const { session } = app;
    await click(session, "Sign out");
    await waitForSignIn(session);
    await signIn(session, frontDesk);
    await waitForWorkspace(session);
    await press(session, "//nav[@aria-label='Desktop operations']//button[normalize-space(.)='Front desk']", "Front desk");
    await located(session, "//h1[normalize-space(.)='Rooms, arrivals and in-house guests']");
    // The cloud stays away to the end; it is stopped with the test.
    await cloud.goOffline();
    await press(session, "//button[@aria-label='Refresh']", "Refresh");
    await waitForText(session, "Offline snapshot");

    const DIALOG = "//section[@role='dialog']";
    const field = (label) => `${DIALOG}//label[span[normalize-space(.)='${label}']]/input`;
    await press(session, button("", "New reservation"), "New reservation");
    await located(session, `${DIALOG}[@aria-label='New reservation']`);
    await (await located(session, field("First name"))).sendKeys("Tolu");
    await (await located(session, field("Last name"))).sendKeys("Printed");
    await (await located(session, field("Phone"))).sendKeys("+2348030000003");
    await press(session, `${DIALOG}//label[.//span[normalize-space(.)='Room 104']]//input[@type='checkbox']`, "Room 104");
    await press(session, button(DIALOG, "Save reservation"), "Save reservation");
    const banner = await located(
      session,
      "//div[@role='status'][.//p[normalize-space(.)='Reservation saved on this workstation']]",
      "the offline banner",
    );
    const reference = (await banner.getText()).match(/LOCAL-[0-9A-F]{8}/)?.[0];
    assert.ok(reference, "the banner names the local reference");

    await press(session, button("//div[@role='status']", "Print acknowledgement"), "Print acknowledgement");
    const lines = await nextReceiptLines();
    await saveScreenshot(session, "screen-printing-offline-acknowledgement");

    const heading = lines.slice(0, 3).map((line) => line.trim());
    assert.deepEqual([heading[0], heading[2]], ["Harbour View Hotel", "Reservation request acknowledgement"]);
    // The warning between two rules, its em dash as an ASCII hyphen.
    const warning = lines.findIndex((line) => line.trim() === "PENDING CLOUD SYNC - ROOM NOT YET GUARANTEED");
    assert.ok(warning > 0, `the pending-sync warning in ${JSON.stringify(lines, null, 1)}`);
    assert.deepEqual([lines[warning - 1], lines[warning + 1]], [RECEIPT_RULE, RECEIPT_RULE]);
    for (const expected of [
      pair("Reference", reference),
      pair("Guest", "Tolu Printed"),
      pair("Phone", "+2348030000003"),
      pair("Room", "104"),
      pair("Guests", "1 adult"),
    ]) {
      assert.ok(lines.includes(expected), `${JSON.stringify(expected)} in ${JSON.stringify(lines, null, 1)}`);
    }
    // The total's label is wider than its column and wraps under itself.
    const total = lines.findIndex((line) => /^Expected stay +NGN [0-9][0-9,.]*$/.test(line));
    assert.ok(total > 0 && lines[total + 1]?.trimEnd() === "total", `the stay total in ${JSON.stringify(lines, null, 1)}`);
    // The footer, wrapped to the paper's width.
    const text = lines.map((line) => line.trim()).filter(Boolean).join(" ");
    assert.ok(text.includes("We will confirm room availability when this workstation reconnects."), "the queued footer");
  }));

test("with the print server hung, printing leaves the window answering and shows the failure in the error line", () =>
  recorded("hung-print-server", async () => {
    const { session } = app;
    // The scheduler dies and something at its address accepts and never answers.
    await cups.stop();
    hung = await startHungPrintServer(cups.socket);

    await press(session, button("//div[@role='status']", "Print acknowledgement"), "Print acknowledgement");
    // While the print waits on the server, the window still answers: a command
    // the window's own thread serves comes back, and the page has no failure yet.
    const status = await invokeFromPage(session, "get_desktop_status");
    assert.equal(status.ok, true, `the status answered: ${JSON.stringify(status)}`);
    assert.equal(await pageHasText(session, "The print service could not"), false, "the print is still waiting");
    await saveScreenshot(session, "screen-printing-hung-print-server-waiting");

    await waitForText(session, "The print service could not list the installed printers.");
    assert.ok(hung.accepted() > 0, "the print service was asked and did not answer");
    const line = await located(session, "//*[@role='alert'][contains(., 'The print service could not list the installed printers.')]", "the error line");
    assert.ok(await line.isDisplayed(), "the failure shows in the screen's error line");
    assert.equal(printer.jobs.length, 2, "nothing more reached the printer");
    console.log(`# screenshot of the print failure: ${await saveScreenshot(session, "screen-printing-hung-print-server")}`);
    assert.equal(await pageHasText(session, "Windows"), false, "no screen names Windows");
  }));
