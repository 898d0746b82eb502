// The Owner/MD House Account in the real window against the local sample
// cloud: a manager reads this month's statement, switches month, records a
// settlement and reverses a row; with the cloud away a settlement fails,
// says so and keeps its entries; a user who may only view sees the reporting
// note. The tests run in order on one workstation.
import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { useSampleCloudAndApp } from "./support/cloud-and-app.mjs";
import { saveScreenshot } from "./support/desktop-app.mjs";
import { manager } from "./support/sample-cloud.mjs";
import { alertText, buttonNamed, click, literal, pageHasText, setFieldValue, signIn, waitForSignIn, waitForWorkspace, SCREEN_LIMIT_MS } from "./support/workspace-ui.mjs";

const stakeholder = { email: "stakeholder@harbourview.test", password: "harbour-owner-2024" };
// With the cloud away the form says so in the command's words (a refusal would read the screen's own sentence).
const OFFLINE = "The cloud cannot be reached. Local data remains available.";
const REPORTING_NOTE =
  "Your role has reporting access only. Operational room and POS users post charges from their source workflow; authorised finance users record settlements here.";

const running = useSampleCloudAndApp();

async function openOwnerHouse(session) {
  await click(session, "Owner/MD");
  await session.wait(
    until.elementLocated(By.xpath('//h1[normalize-space(.)="Owner/MD House Account"]')),
    SCREEN_LIMIT_MS,
    "no owner-house screen",
  );
}

// The summary tiles as {label: amount}, amounts read back as numbers.
async function tiles(session) {
  const shown = await session.executeScript(() =>
    [...document.querySelectorAll('[data-slot="summary-tile"]')].map((tile) =>
      [...tile.querySelectorAll("p")].map((p) => p.textContent),
    ),
  );
  return Object.fromEntries(shown.map(([label, value]) => [label, Number(value.replace(/[^0-9.-]/g, ""))]));
}

async function waitForRow(session, label) {
  return session.wait(
    until.elementLocated(By.xpath(`//tr[.//p[normalize-space(.)=${literal(label)}]]`)),
    SCREEN_LIMIT_MS,
    `no ledger row "${label}"`,
  );
}

async function rowStatus(row) {
  return (await row.findElement(By.css('[data-slot="badge"]')).getText()).trim();
}

async function setField(session, selector, value) {
  await setFieldValue(session, await session.findElement(By.css(selector)), value);
}

// An option by its label; the cloud's names in it are set apart with U+2068 and U+2069.
async function optionValue(session, selectId, label) {
  return session
    .findElement(By.xpath(`//select[@id=${literal(selectId)}]/option[normalize-space(translate(., "\u2068\u2069", ""))=${literal(label)}]`))
    .getAttribute("value");
}

async function fillSettlement(session, amount) {
  const amountField = await session.wait(until.elementLocated(By.id("settlement-amount")), SCREEN_LIMIT_MS);
  await amountField.clear();
  await amountField.sendKeys(amount);
  await setField(session, "#settlement-account", await optionValue(session, "settlement-account", "1010 · Zenith Bank current account"));
  await session.findElement(By.id("settlement-reference")).sendKeys("TRF-E2E-1");
  await setField(session, "#settlement-approver", await optionValue(session, "settlement-approver", "Ngozi Eze"));
  await session.findElement(By.id("settlement-approval")).sendKeys("MD-APPROVAL-7");
}

async function settlementEntries(session) {
  return session.executeScript(() => {
    const form = document.querySelector('form[aria-labelledby="settlement-title"]');
    return form === null ? null : Object.fromEntries(new FormData(form));
  });
}

async function waitForStatusText(session, text) {
  await session.wait(
    async () => (await session.findElements(By.xpath(`//*[@role="status" and normalize-space(.)=${literal(text)}]`))).length > 0,
    SCREEN_LIMIT_MS,
    `no notice "${text}"`,
  );
}

test("a manager reads this month, switches month, settles and reverses a row", async () => {
  const { session } = running.app;
  await signIn(session, manager);
  await waitForWorkspace(session);
  await openOwnerHouse(session);

  const thisMonth = await session.executeScript(() => new Date().toISOString().slice(0, 7));
  const lastMonth = await session.executeScript(() => {
    const now = new Date();
    return new Date(Date.UTC(now.getUTCFullYear(), now.getUTCMonth() - 1, 1)).toISOString().slice(0, 7);
  });
  const month = await session.findElement(By.css('input[aria-label="Reporting month"]'));
  assert.equal(await month.getAttribute("value"), thisMonth);
  await waitForRow(session, "Restaurant order R-0990");
  const before = await tiles(session);
  assert.deepEqual(Object.keys(before), ["Outstanding from Owner", "Standard value", "Discounts", "Cost implication", "Settlements"]);
  assert.ok(before["Outstanding from Owner"] > 0, "something is owed");
  // The reversed row has no source label: its number stands in.
  assert.equal(await rowStatus(await waitForRow(session, "OH-000104")), "REVERSED");
  console.log(`# screenshot of this month's statement: ${await saveScreenshot(session, "owner-house-statement")}`);

  await setField(session, 'input[aria-label="Reporting month"]', lastMonth);
  await waitForRow(session, "Stay S-0950 · Room 202");
  assert.equal(await pageHasText(session, "Restaurant order R-0990"), false, "only last month's rows");
  await setField(session, 'input[aria-label="Reporting month"]', thisMonth);
  await waitForRow(session, "Restaurant order R-0990");

  // The signed-in manager is never offered as approver.
  await click(session, "Record settlement");
  await session.wait(until.elementLocated(By.id("settlement-amount")), SCREEN_LIMIT_MS);
  const approvers = await session.executeScript(() =>
    [...document.querySelectorAll("#settlement-approver option")].map((option) => option.textContent),
  );
  assert.ok(!approvers.includes("Marta Silva"), `approvers offered: ${approvers}`);
  await fillSettlement(session, "250.75");
  console.log(`# screenshot of the settlement form: ${await saveScreenshot(session, "owner-house-settlement-form")}`);
  await click(session, "Post settlement");
  await waitForStatusText(session, "Owner/MD settlement posted and balance updated.");
  await session.wait(
    async () => Math.abs((await tiles(session))["Outstanding from Owner"] - (before["Outstanding from Owner"] - 250.75)) < 0.005,
    SCREEN_LIMIT_MS,
    "the balance did not drop by the settlement",
  );
  await waitForRow(session, "Settlement TRF-E2E-1");
  console.log(`# screenshot after the settlement: ${await saveScreenshot(session, "owner-house-settled")}`);

  const row = await waitForRow(session, "Restaurant order R-0990");
  await row.findElement(By.xpath('.//button[normalize-space(.)="Reverse"]')).click();
  const reason = await row.findElement(By.css('input[placeholder="Reversal reason"]'));
  await reason.sendKeys("Posted to the wrong guest");
  await row.findElement(By.xpath('.//button[normalize-space(.)="Reverse" and not(@disabled)]')).click();
  await waitForStatusText(session, "The transaction was reversed with its linked accounting trail.");
  await session.wait(async () => (await rowStatus(await waitForRow(session, "Restaurant order R-0990"))) === "REVERSED", SCREEN_LIMIT_MS);
  assert.equal(await alertText(session), null);
  console.log(`# screenshot after the reversal: ${await saveScreenshot(session, "owner-house-reversed")}`);
});

test("with the cloud stopped a settlement fails and keeps what was typed", async () => {
  const { session } = running.app;
  await running.cloud.goOffline();
  try {
    const form = await session.findElements(By.id("settlement-amount"));
    if (form.length === 0) await click(session, "Record settlement");
    await fillSettlement(session, "10");
    const typed = await settlementEntries(session);
    await click(session, "Post settlement");
    await session.wait(
      async () => (await pageHasText(session, OFFLINE)) && (await session.findElements(buttonNamed("Post settlement"))).length > 0,
      SCREEN_LIMIT_MS,
      "no settlement failure shown",
    );
    assert.deepEqual(await settlementEntries(session), typed);
    assert.equal(typed.amount, "10");
    assert.equal(typed.settlementReference, "TRF-E2E-1");
    console.log(`# screenshot of the failed settlement: ${await saveScreenshot(session, "owner-house-settlement-offline")}`);
  } finally {
    await running.cloud.goOnline();
  }
});

test("a user who may only view sees the statement and the reporting-only note", async () => {
  const { session } = running.app;
  await click(session, "Sign out");
  await waitForSignIn(session);
  await signIn(session, stakeholder);
  await waitForWorkspace(session);
  await openOwnerHouse(session);
  await waitForRow(session, "Stay S-0987 · Room 301");
  assert.equal(await pageHasText(session, REPORTING_NOTE), true);
  assert.equal((await session.findElements(buttonNamed("Record settlement"))).length, 0);
  assert.equal((await session.findElements(buttonNamed("Reverse"))).length, 0);
  console.log(`# screenshot of the view-only statement: ${await saveScreenshot(session, "owner-house-view-only")}`);
});
