// The front desk in the real window against the local sample cloud: a clerk
// checks in an arrival with a deposit, books two rooms, works a guest's folio
// (charge, split payment, extension, room transfer, check-out) and returns the
// room to service; then, with the cloud stopped, books a room offline and sees
// it reach the cloud once when the cloud is back; then a folio payment the
// cloud takes but answers after the time-out is found on the folio and not
// taken a second time; last, a payment the cloud applies only after the
// time-out is "not on the folio yet", and pressing again posts it once. The
// time zone and language are pinned; expected dates are worked out inside the
// page with Intl.
process.env.TZ = "Africa/Lagos";
process.env.LANG = "C.UTF-8";
delete process.env.LC_ALL;
delete process.env.LANGUAGE;

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { useSampleCloudAndApp } from "./support/cloud-and-app.mjs";
import { saveScreenshot, invokeFromPage } from "./support/desktop-app.mjs";
import { apiBaseUrl, clearCloudFaults, cloudAccessCookie, cloudRequests, manager, setCloudFault } from "./support/sample-cloud.mjs";
import { click, clickInView, literal, setFieldValue, signIn, waitForSignIn, waitForWorkspace, SCREEN_LIMIT_MS } from "./support/workspace-ui.mjs";

const frontDesk = { email: "frontdesk@harbourview.test", password: "harbour-desk-2024" };

const running = useSampleCloudAndApp();

const DIALOG = "//section[@role='dialog']";

function located(session, xpath, what = xpath) {
  return session.wait(until.elementLocated(By.xpath(xpath)), SCREEN_LIMIT_MS, `not found: ${what}`);
}

async function press(session, xpath, what) {
  await clickInView(session, await located(session, xpath, what), what);
}

const buttonIn = (scope, name) => `${scope}//button[normalize-space(.)=${literal(name)} or @aria-label=${literal(name)}]`;
const field = (scope, label) =>
  `${scope}//label[span[normalize-space(.)=${literal(label)}]]/*[self::input or self::select or self::textarea]`;
const row = (name) => `//article[starts-with(@aria-label, ${literal(name)})]`;

async function openTab(session, tab) {
  await press(session, `//div[@aria-label='Front desk queues']/button[.//span[normalize-space(.)=${literal(tab)}]]`, `tab ${tab}`);
}

async function type(session, xpath, text) {
  const element = await located(session, xpath);
  await element.clear();
  await element.sendKeys(text);
}

// A select or a date field, chosen as a user would.
async function choose(session, xpath, value) {
  await setFieldValue(session, await located(session, xpath), value);
}

async function optionValue(session, xpath, labelPattern) {
  const element = await located(session, xpath);
  return session.executeScript(
    // The names in an option sit in bidi isolates, which are not part of the words.
    (el, pattern) =>
      [...el.options].find((option) => new RegExp(pattern).test(option.textContent.replace(/[\u2066-\u2069]/g, "")))?.value ?? null,
    element,
    labelPattern,
  );
}

async function waitForText(session, text) {
  await session.wait(
    () => session.executeScript((wanted) => document.body.innerText.replace(/[\u2066-\u2069]/g, "").includes(wanted), text),
    SCREEN_LIMIT_MS,
    `the page never showed "${text}"`,
  );
}

async function dialogGone(session) {
  try {
    await session.wait(async () => (await session.findElements(By.xpath(DIALOG))).length === 0, SCREEN_LIMIT_MS);
  } catch {
    const shot = await saveScreenshot(session, "front-desk-dialog-stayed");
    const state = await session.executeScript(() => {
      const dialog = document.querySelector("[role=dialog]");
      const invalid = [...(dialog?.querySelectorAll("input, select, textarea") ?? [])]
        .filter((element) => !element.checkValidity())
        .map((element) => `${element.name}: ${element.validationMessage}`);
      return { alert: dialog?.querySelector("[role=alert]")?.textContent ?? null, invalid };
    });
    throw new Error(`the dialog stayed (${JSON.stringify(state)}); see ${shot}`);
  }
}

async function roomStatus(session, number) {
  const card = await located(session, `//article[@aria-label=${literal(`Room ${number}`)}]`);
  return (await card.findElement(By.css('[data-slot="badge"]')).getText()).trim();
}

async function waitForRoomStatus(session, number, status) {
  await session.wait(async () => (await roomStatus(session, number)) === status, SCREEN_LIMIT_MS, `room ${number} never showed ${status}`);
}

// Opens the folio of Oluwaseun Adebayo (in house) and fills one cash tender
// of `amount` in its payment form; answers the paths of the dialog and the tender.
async function fillCashPaymentOfGuestInHouse(session, amount) {
  await openFrontDesk(session);
  await waitForText(session, "Live data");
  await openTab(session, "in house");
  await press(session, `${row("Oluwaseun Adebayo")}//button[normalize-space(.)='Folio']`, "Folio of Oluwaseun Adebayo");
  const folio = `${DIALOG}[@aria-label='Guest folio']`;
  await press(session, buttonIn(folio, "payment"));
  const tender = `${folio}//fieldset[legend[normalize-space(.)='Tender 1']]`;
  await type(session, field(tender, "Amount (NGN)"), amount);
  await choose(session, field(tender, "Method"), await optionValue(session, field(tender, "Method"), "^Cash$"));
  return { folio, tender };
}

async function cloudReservations() {
  const reply = await fetch(`${apiBaseUrl}/reservations`, { headers: { Cookie: await cloudAccessCookie(manager) } });
  assert.equal(reply.status, 200);
  return reply.json();
}

async function openFrontDesk(session) {
  await press(session, "//nav[@aria-label='Desktop operations']//button[normalize-space(.)='Front desk']", "Front desk navigation");
  await located(session, "//h1[normalize-space(.)='Rooms, arrivals and in-house guests']");
}

test("a clerk checks in, books, works a folio, checks out and turns the room round", async () => {
  const { session } = running.app;
  // A new workstation is linked by a manager first; the clerk signs in after.
  await signIn(session, manager);
  await waitForWorkspace(session);
  await click(session, "Sign out");
  await waitForSignIn(session);
  await signIn(session, frontDesk);
  await waitForWorkspace(session);
  assert.equal(await session.executeScript(() => Intl.DateTimeFormat().resolvedOptions().timeZone), "Africa/Lagos");
  await saveScreenshot(session, "front-desk-01-overview");

  await openFrontDesk(session);
  await waitForText(session, "Live data");
  await located(session, row("Adaeze Obi"));
  await saveScreenshot(session, "front-desk-02-arrivals");

  // Check-in with a deposit.
  await press(session, `${row("Adaeze Obi")}//button[normalize-space(.)='Check in']`, "Check in for Adaeze Obi");
  await located(session, `${DIALOG}[@aria-label='Check in guest']`);
  await choose(session, field(DIALOG, "Booked room"), await optionValue(session, field(DIALOG, "Booked room"), "^Room 103$"));
  await type(session, field(DIALOG, "Deposit (NGN)"), "20000");
  await choose(session, field(DIALOG, "Payment method"), await optionValue(session, field(DIALOG, "Payment method"), "^Cash$"));
  await saveScreenshot(session, "front-desk-03-check-in-dialog");
  await press(session, buttonIn(DIALOG, "Complete check-in"));
  await dialogGone(session);
  await waitForText(session, "Guest checked in and room opened.");
  await openTab(session, "rooms");
  await waitForRoomStatus(session, "103", "occupied");

  // A two-room reservation confirmed by the cloud.
  await press(session, buttonIn("", "New reservation"));
  await located(session, `${DIALOG}[@aria-label='New reservation']`);
  await type(session, field(DIALOG, "First name"), "Bisi");
  await type(session, field(DIALOG, "Last name"), "Alabi");
  await type(session, field(DIALOG, "Phone"), "+2348030000001");
  await type(session, field(DIALOG, "Email"), "  Bisi.Alabi@Example.NG ");
  // Room 101 stays free tonight: the folio's guest moves there later.
  await press(session, `${DIALOG}//label[.//span[normalize-space(.)='Room 301']]//input[@type='checkbox']`, "Room 301");
  await press(session, `${DIALOG}//label[.//span[normalize-space(.)='Room 302']]//input[@type='checkbox']`, "Room 302");
  await saveScreenshot(session, "front-desk-04-new-reservation");
  await press(session, buttonIn(DIALOG, "Save reservation"));
  await dialogGone(session);
  const banner = await located(session, "//div[@role='status'][.//p[normalize-space(.)='Reservation confirmed']]", "the booking banner");
  const bannerText = await banner.getText();
  assert.match(bannerText, /HV-\d+ · Bisi Alabi · Room 301, 302/);
  const code = bannerText.match(/HV-\d+/)[0];
  await waitForText(session, `Reservation ${code} confirmed by the cloud.`);
  await saveScreenshot(session, "front-desk-05-booking-banner");

  // The folio of the guest just checked in.
  await openTab(session, "in house");
  await press(session, `${row("Adaeze Obi")}//button[normalize-space(.)='Folio']`, "Folio of Adaeze Obi");
  const folio = `${DIALOG}[@aria-label='Guest folio']`;
  await located(session, `${folio}//button[normalize-space(.)='charge']`);
  await saveScreenshot(session, "front-desk-06-folio-ledger");

  await press(session, buttonIn(folio, "charge"));
  await type(session, field(folio, "Amount (NGN)"), "7500");
  await type(session, field(folio, "Description"), "Minibar");
  await press(session, buttonIn(folio, "Post charge"));
  // The success shows inside the dialog, where the clerk is looking, not behind the overlay.
  await located(session, `${folio}//p[@role='status'][normalize-space(.)='Charge posted and folio refreshed.']`, "the charge notice in the folio");
  await saveScreenshot(session, "front-desk-06b-charge-posted");
  await press(session, buttonIn(folio, "ledger"));
  await located(session, `${folio}//section[@aria-label='Charges']//p[normalize-space(.)='Minibar']`, "the posted charge");

  await press(session, buttonIn(folio, "payment"));
  await press(session, buttonIn(folio, "Add payment method"));
  const tender = (n) => `${folio}//fieldset[legend[normalize-space(.)='Tender ${n}']]`;
  await type(session, field(tender(1), "Amount (NGN)"), "10000");
  await choose(session, field(tender(1), "Method"), await optionValue(session, field(tender(1), "Method"), "^Cash$"));
  await type(session, field(tender(2), "Amount (NGN)"), "5000");
  await choose(session, field(tender(2), "Method"), await optionValue(session, field(tender(2), "Method"), "card"));
  await type(session, field(tender(2), "Reference"), "POS-990011");
  await saveScreenshot(session, "front-desk-07-split-payment");
  await press(session, buttonIn(folio, "Record payment"));
  await waitForText(session, "Split payment recorded atomically and folio refreshed.");

  await press(session, buttonIn(folio, "manage"));
  const earliest = await (await located(session, field(folio, "New departure"))).getAttribute("min");
  const later = await session.executeScript((day) => {
    const [y, m, d] = day.split("-").map(Number);
    const next = new Date(y, m - 1, d + 1);
    return `${next.getFullYear()}-${String(next.getMonth() + 1).padStart(2, "0")}-${String(next.getDate()).padStart(2, "0")}`;
  }, earliest);
  await choose(session, field(folio, "New departure"), later);
  await press(session, `${folio}//form[@aria-label='Extend departure']//button[@type='submit']`, "Extend stay");
  await waitForText(session, "Stay departure updated.");
  const expectedDeparture = await session.executeScript((day) => {
    const [y, m, d] = day.split("-").map(Number);
    return new Intl.DateTimeFormat(undefined, { day: "numeric", month: "short", year: "numeric" }).format(new Date(y, m - 1, d));
  }, later);
  await waitForText(session, `departs ${expectedDeparture}`);

  const destination = `${folio}//form[@aria-label='Transfer room']`;
  // Room 202 is free on the board but booked for tonight's arrival: not offered.
  assert.equal(await optionValue(session, field(destination, "Destination"), "^Room 202"), null);
  await choose(session, field(destination, "Destination"), await optionValue(session, field(destination, "Destination"), "^Room 101"));
  await type(session, field(destination, "Reason"), "Guest asked for a quieter room");
  await press(session, `${destination}//button[@type='submit']`, "Transfer room");
  await waitForText(session, "Guest transferred and room board refreshed.");
  await waitForText(session, "Room 101 · departs");

  await press(session, buttonIn(folio, "check out"));
  const checkOut = `${folio}//form[@aria-label='Close this stay']`;
  await choose(session, field(checkOut, "Method"), await optionValue(session, field(checkOut, "Method"), "^Cash$"));
  await saveScreenshot(session, "front-desk-08-check-out");
  await press(session, `${checkOut}//button[@type='submit']`, "Settle and check out");
  // The folio stays, read again: the stay as the cloud now holds it.
  await located(session, `${folio}//p[@role='status'][normalize-space(.)='Guest checked out and room marked dirty.']`, "the check-out notice");
  await saveScreenshot(session, "front-desk-08b-checked-out-folio");
  await press(session, buttonIn(folio, "Close"));
  await dialogGone(session);

  await openTab(session, "rooms");
  await waitForRoomStatus(session, "101", "dirty");
  await choose(session, "//select[@aria-label='Status of room 101']", "AVAILABLE");
  await press(session, "//article[@aria-label='Room 101']//button[normalize-space(.)='Save']", "Save room 101");
  await waitForText(session, "Room 101 status updated.");
  await waitForRoomStatus(session, "101", "available");
  await saveScreenshot(session, "front-desk-09-rooms");
});

test("with the cloud stopped a reservation is queued, listed with its local reference and sent once", async () => {
  const { session } = running.app;
  await running.cloud.goOffline();
  await press(session, `//button[@aria-label='Refresh']`, "Refresh");
  await waitForText(session, "Offline snapshot");
  await waitForText(session, "Offline operations.");

  await press(session, buttonIn("", "New reservation"));
  await located(session, `${DIALOG}[@aria-label='New reservation']`);
  await type(session, field(DIALOG, "First name"), "Tolu");
  await type(session, field(DIALOG, "Last name"), "Offline");
  await type(session, field(DIALOG, "Phone"), "+2348030000002");
  await press(session, `${DIALOG}//label[.//span[normalize-space(.)='Room 104']]//input[@type='checkbox']`, "Room 104");
  await press(session, buttonIn(DIALOG, "Save reservation"));
  await dialogGone(session);
  const banner = await located(session, "//div[@role='status'][.//p[normalize-space(.)='Reservation saved on this workstation']]", "the offline banner");
  const reference = (await banner.getText()).match(/LOCAL-[0-9A-F]{8}/)?.[0];
  assert.ok(reference, "the banner names the local reference");
  await waitForText(session, "Reservation request saved locally. It will be confirmed after sync.");

  await openTab(session, "arrivals");
  const queued = await located(session, `//article[@aria-label=${literal(`Tolu Offline ${reference}`)}]`);
  assert.match(await queued.getText(), /pending sync/);
  await saveScreenshot(session, "front-desk-10-offline-arrivals");
  await openTab(session, "calendar");
  await located(session, "//table[@aria-label='Room calendar']//span[normalize-space(.)='Tolu Offline']", "the calendar cell");
  await saveScreenshot(session, "front-desk-11-offline-calendar");
  assert.equal((await invokeFromPage(session, "get_desktop_outbox", {})).value.length, 1);

  await running.cloud.goOnline();
  await press(session, "//nav[@aria-label='Desktop operations']//button[normalize-space(.)='Overview']", "Overview");
  await press(session, buttonIn("", "Refresh overview"));
  await session.wait(
    async () => (await invokeFromPage(session, "get_desktop_outbox", {})).value.length === 0,
    SCREEN_LIMIT_MS,
    "the queued reservation was not sent",
  );
  // A second replay must not send it again.
  await invokeFromPage(session, "sync_desktop_outbox", { apiBaseUrl });
  const matches = (await cloudReservations()).filter(
    (entry) => entry.primaryGuest?.firstName === "Tolu" && entry.primaryGuest?.lastName === "Offline",
  );
  assert.equal(matches.length, 1, "the cloud holds the offline reservation exactly once");
  await saveScreenshot(session, "front-desk-12-overview-after-sync");
});

test("a folio payment answered after the time-out is found posted and not taken twice", async () => {
  const { session } = running.app;
  const paymentPath = "/api/v1/stays/stay-1002/payments";
  const { folio, tender } = await fillCashPaymentOfGuestInHouse(session, "20000");
  const sentBefore = (await cloudRequests(paymentPath)).filter((entry) => entry.method === "POST").length;

  // The cloud records the payment, then answers after the workstation gave up waiting.
  await setCloudFault({ method: "POST", path: paymentPath, fault: "late", delayMs: 14_000 });
  try {
    await press(session, buttonIn(folio, "Record payment"));
    const verdict = await session.wait(
      until.elementLocated(By.xpath(`${folio}//p[@role='status'][contains(., 'is on the folio just read from the cloud: it was posted.')]`)),
      45_000,
      "the folio never said whether the payment was posted",
    );
    assert.match(await verdict.getText(), /^The payment of .*20,?000\.00 is on the folio/);
    await located(session, `${folio}//p[@role='alert']`, "the backend's own words");
    await saveScreenshot(session, "front-desk-13-late-payment-found");

    // The clerk presses "Record payment" again: the form started afresh from the
    // folio as it now stands, so nothing goes to the cloud a second time.
    await press(session, buttonIn(folio, "Record payment"));
    const method = await located(session, field(tender, "Method"));
    assert.equal(await method.getAttribute("value"), "");
    assert.equal(await session.executeScript((element) => element.checkValidity(), method), false);
    await saveScreenshot(session, "front-desk-14-late-payment-pressed-again");
  } finally {
    await clearCloudFaults();
  }
  await press(session, buttonIn(folio, "ledger"));
  const cash = await session.findElements(By.xpath(`${folio}//section[@aria-label='Payments']//li[contains(., '20,000.00') or contains(., '20000.00')]`));
  assert.equal(cash.length, 1, "the ledger lists the payment once");
  const sent = (await cloudRequests(paymentPath)).filter((entry) => entry.method === "POST");
  assert.equal(sent.length, sentBefore + 1, "the cloud received the payment once");
});

// The stay's payments as the cloud holds them.
async function cloudFolioPayments(stayId) {
  const reply = await fetch(`${apiBaseUrl}/stays/${stayId}/checkout-summary`, { headers: { Cookie: await cloudAccessCookie(manager) } });
  assert.equal(reply.status, 200);
  const summary = await reply.json();
  return summary.stay.folios.flatMap((entry) => entry.payments);
}

test("a payment the cloud applies only after the time-out is not on the folio yet, and pressing again posts it once", async () => {
  const { session } = running.app;
  const stayId = "stay-1002";
  const paymentPath = `/api/v1/stays/${stayId}/payments`;
  if ((await session.findElements(By.xpath(DIALOG))).length > 0) {
    await press(session, buttonIn(DIALOG, "Close"));
    await dialogGone(session);
  }
  const { folio } = await fillCashPaymentOfGuestInHouse(session, "5000");
  const paymentsBefore = (await cloudFolioPayments(stayId)).length;
  const sentBefore = (await cloudRequests(paymentPath)).filter((entry) => entry.method === "POST").length;

  // The cloud takes the payment and posts it 20 s later, when the workstation
  // (12 s) has given up; the clerk's second press reaches it before that.
  await setCloudFault({ method: "POST", path: paymentPath, fault: "applied-late", delayMs: 20_000 });
  try {
    await press(session, buttonIn(folio, "Record payment"));
    const verdict = await session.wait(
      until.elementLocated(By.xpath(`${folio}//div[@role='status']/p[contains(., 'is not on the folio yet')]`)),
      45_000,
      "the folio never said what it shows of the payment",
    );
    assert.match(
      await verdict.getText(),
      /^The payment of .*5,?000\.00 is not on the folio yet: the cloud may still post it\. Pressing again sends the same payment, which the cloud records once\.$/,
    );
    assert.equal(await session.findElements(By.xpath(`${folio}//*[contains(., 'not posted')]`)).then((found) => found.length), 0);
    await saveScreenshot(session, "front-desk-15-payment-not-on-folio-yet");

    await press(session, buttonIn(folio, "Record payment"));
    await session.wait(
      until.elementLocated(By.xpath(`${folio}//p[@role='status'][normalize-space(.)='Payment recorded and folio refreshed.']`)),
      45_000,
      "the second press was never confirmed",
    );
    await saveScreenshot(session, "front-desk-16-payment-posted-once");
  } finally {
    await clearCloudFaults();
  }

  const sent = (await cloudRequests(paymentPath)).filter((entry) => entry.method === "POST").slice(sentBefore);
  assert.equal(sent.length, 2, "the payment was sent twice");
  const references = sent.map((entry) => JSON.parse(entry.body).clientReference);
  assert.match(references[0], /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  assert.equal(references[1], references[0], "the second press sent the same payment");
  assert.equal((await cloudFolioPayments(stayId)).length, paymentsBefore + 1, "the cloud posted the payment once");

  await press(session, buttonIn(folio, "ledger"));
  const listed = await session.executeScript(
    (scope) =>
      [...document.evaluate(scope, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue.querySelectorAll("section[aria-label='Payments'] li")]
        .map((line) => line.innerText)
        .filter((text) => /(^|[^\d,])5,?000\.00/.test(text)).length,
    folio,
  );
  assert.equal(listed, 1, "the ledger lists the payment once");
  await saveScreenshot(session, "front-desk-17-ledger-once");
});
