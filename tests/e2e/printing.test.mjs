// Receipt printer settings in the real window, printing through a private
// CUPS scheduler to a loopback "printer" that keeps the bytes it receives.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { startDesktopApp, saveScreenshot } from "./support/desktop-app.mjs";
import { RECEIPT_PREAMBLE, RECEIPT_RULE, RECEIPT_TRAILER, startDefaultReceiptQueue } from "./support/private-cupsd.mjs";
import { click, pageHasText, waitForSignIn, SCREEN_LIMIT_MS } from "./support/workspace-ui.mjs";


let queue;
let cups;
let printer;
let app;

before(async () => {
  // The app inherits the driver's environment: it reaches only this scheduler.
  queue = await startDefaultReceiptQueue("Front-Desk-Receipt");
  ({ cups, printer } = queue);
  app = await startDesktopApp();
});

after(async () => {
  try {
    await app?.stop();
  } finally {
    await queue?.stop();
  }
});

async function waitForText(session, text) {
  await session.wait(async () => pageHasText(session, text), SCREEN_LIMIT_MS, `no "${text}"`);
}

test("printer settings from the sign-in screen show the default queue and print the test page", async () => {
  const { session } = app;
  await waitForSignIn(session);
  await click(session, "Receipt printer settings");
  await session.wait(until.elementLocated(By.css('[role="dialog"]')), SCREEN_LIMIT_MS, "no printer dialog");

  const field = await session.wait(until.elementLocated(By.xpath('//select[@id=//label[normalize-space(.)="System printer"]/@for]')), SCREEN_LIMIT_MS);
  await session.wait(async () => (await field.getAttribute("value")) === "Front-Desk-Receipt", SCREEN_LIMIT_MS);
  const options = await session.executeScript(
    (select) => Array.from(select.options).map((option) => [option.value, option.text]),
    field,
  );
  assert.deepEqual(options, [
    ["", "System default (Front-Desk-Receipt)"],
    ["Front-Desk-Receipt", "Front-Desk-Receipt"],
  ]);
  console.log(`# screenshot of the printer settings: ${await saveScreenshot(session, "printer-settings")}`);

  await click(session, "Test print");
  await waitForText(session, "Test receipt sent to the printer.");
  const job = await printer.nextJob();
  assert.deepEqual(job.subarray(0, RECEIPT_PREAMBLE.length), RECEIPT_PREAMBLE);
  assert.deepEqual(job.subarray(job.length - RECEIPT_TRAILER.length), RECEIPT_TRAILER);
  const lines = job.subarray(RECEIPT_PREAMBLE.length, job.length - RECEIPT_TRAILER.length).toString("latin1").split("\r\n");
  assert.equal(lines.pop(), "", "every line ends with CR LF");
  assert.equal(lines.length, 6);
  assert.deepEqual([lines[0], lines[1], lines[2], lines[4], lines[5]], [
    `${" ".repeat(16)}KORVANE HOTEL ERP`,
    RECEIPT_RULE,
    "Receipt printer test",
    RECEIPT_RULE,
    "If this line is clear, printing is ready.",
  ]);
  // The date line as the page's locale writes it, normalised: printable ASCII, no "?".
  const today = await session.executeScript(() => new Date().toLocaleDateString().replace(/\s+/g, " ").trim());
  assert.match(lines[3], /^[\x20-\x3e\x40-\x7e]+$/);
  assert.ok(lines[3].includes(today), `${lines[3]} names ${today}`);
});

test("a queue removed since it was saved shows the open failure in the dialog", async () => {
  const { session } = app;
  await cups.removeQueue("Front-Desk-Receipt");
  await click(session, "Test print");
  await waitForText(session, "The print service could not open the selected receipt printer.");
  assert.equal(printer.jobs.length, 1, "nothing more reached the printer");
  await click(session, "Close printer settings");
  await session.wait(async () => (await session.findElements(By.css('[role="dialog"]'))).length === 0, SCREEN_LIMIT_MS);
});
