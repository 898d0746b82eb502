// Going offline and back during a shift, in the real window against the local
// sample cloud: the first request that finds the cloud gone turns the status
// strip, the front desk's badge and the POS rail offline, without waiting for
// the next periodic check; the first one answered turns them back. A walk-in
// booked while offline is listed once after the sync, under its cloud
// reference, and an order the cloud refuses during that sync is told on the
// POS that took it. A gateway's 502 to a stock movement queues it but turns
// nothing offline: the cloud answered. A housekeeper's overview shows no false
// zeros and asks for no payment methods, and a read-only stakeholder's
// overview finishes loading. TZ and LANG are pinned.
process.env.TZ = "Africa/Lagos";
process.env.LANG = "C.UTF-8";
delete process.env.LC_ALL;
delete process.env.LANGUAGE;

import { test } from "node:test";
import assert from "node:assert/strict";
import { By, until } from "selenium-webdriver";
import { useSampleCloudAndApp } from "./support/cloud-and-app.mjs";
import { saveScreenshot } from "./support/desktop-app.mjs";
import { apiBaseUrl, clearCloudFaults, cloudAccessCookie, cloudRequests, manager, setCloudFault } from "./support/sample-cloud.mjs";
import {
  click,
  clickInView,
  literal,
  pageHasText,
  setFieldValue,
  signIn,
  statusTiles,
  waitForSignIn,
  waitForTile,
  waitForWorkspace,
  SCREEN_LIMIT_MS,
} from "./support/workspace-ui.mjs";

const housekeeper = { email: "rooms@harbourview.test", password: "harbour-rooms-2024" };
const stakeholder = { email: "stakeholder@harbourview.test", password: "harbour-owner-2024" };

const running = useSampleCloudAndApp();

const DIALOG = "//section[@role='dialog']";
const badge = (text) => `//*[@data-slot='badge'][normalize-space(.)=${literal(text)}]`;
const buttonIn = (scope, name) => `${scope}//button[normalize-space(.)=${literal(name)} or @aria-label=${literal(name)}]`;
const field = (scope, label) =>
  `${scope}//label[span[normalize-space(.)=${literal(label)}]]/*[self::input or self::select or self::textarea]`;

function located(session, xpath, what = xpath) {
  return session.wait(until.elementLocated(By.xpath(xpath)), SCREEN_LIMIT_MS, `not found: ${what}`);
}

async function press(session, xpath, what = xpath) {
  await clickInView(session, await located(session, xpath, what), what);
}

async function waitForText(session, text) {
  await session.wait(() => pageHasText(session, text), SCREEN_LIMIT_MS, `the page never showed "${text}"`);
}

async function navigate(session, label) {
  await press(session, `//nav[@aria-label='Desktop operations']//button[normalize-space(.)=${literal(label)}]`, `${label} navigation`);
}

async function openTab(session, tab) {
  await press(session, `//div[@aria-label='Front desk queues']/button[.//span[normalize-space(.)=${literal(tab)}]]`, `tab ${tab}`);
}

// The front desk's source badge: the badge beside the area's Refresh button.
async function frontDeskBadge(session) {
  return session.executeScript(() => {
    const refresh = document.querySelector('button[aria-label="Refresh"]');
    return refresh?.parentElement?.querySelector('[data-slot="badge"]')?.innerText.trim() ?? null;
  });
}

async function waitForFrontDeskBadge(session, expected) {
  let last;
  await session
    .wait(async () => (last = await frontDeskBadge(session)) === expected, SCREEN_LIMIT_MS)
    .catch(() => {
      throw new Error(`the front desk badge never read "${expected}"; last "${last}"`);
    });
}

// The foot of the POS rail: "Cloud connected" or "Offline data".
async function posRailFoot(session) {
  return session.executeScript(() => {
    const rail = document.querySelector('nav[aria-label="POS sections"]')?.parentElement;
    const foot = rail?.querySelector("p.mt-auto");
    return foot?.textContent.trim() ?? null;
  });
}

async function waitForRail(session, expected) {
  let last;
  await session
    .wait(async () => (last = await posRailFoot(session)) === expected, SCREEN_LIMIT_MS)
    .catch(() => {
      throw new Error(`the POS rail never read "${expected}"; last "${last}"`);
    });
}

// A figure card of "Today at a glance" as [value, detail].
async function metric(session, label) {
  return session.executeScript((wanted) => {
    const strip = document.querySelector('section[aria-label="Today at a glance"]');
    const card = [...(strip?.querySelectorAll("p") ?? [])].find((p) => p.textContent === wanted)?.parentElement;
    return card ? [...card.querySelectorAll("p")].slice(1).map((p) => p.textContent) : null;
  }, label);
}

async function signOut(session) {
  await click(session, "Sign out");
  await waitForSignIn(session);
}

async function cloudReservations() {
  const reply = await fetch(`${apiBaseUrl}/reservations`, { headers: { Cookie: await cloudAccessCookie(manager) } });
  assert.equal(reply.status, 200);
  return reply.json();
}

// Keeps a picture of the window when a test fails.
async function recorded(name, body) {
  try {
    await body();
  } catch (failure) {
    await saveScreenshot(running.app.session, `offline-failed-${name}`).catch(() => {});
    throw failure;
  }
}

test("the first failing request turns every screen offline, and the first answered one turns them back", () =>
  recorded("health", async () => {
    const { session } = running.app;
    await signIn(session, manager);
    await waitForWorkspace(session);
    await waitForTile(session, "Cloud connection", (tile) => tile.value === "Available", "Available");

    // The front desk live, then the cloud goes away under it.
    await navigate(session, "Front desk");
    await waitForFrontDeskBadge(session, "Live data");
    await running.cloud.goOffline();
    assert.equal(await frontDeskBadge(session), "Live data", "nothing has asked the cloud yet");

    // The clerk opens a folio: that request fails, and the badge says so at once.
    await openTab(session, "in house");
    await press(session, "(//article//button[normalize-space(.)='Folio'])[1]", "the first Folio button");
    await waitForText(session, "Guest folio balances require a live cloud connection.");
    await waitForFrontDeskBadge(session, "Offline snapshot");
    await press(session, `${DIALOG}//button[@aria-label='Close']`, "Close the folio");
    await waitForText(session, "Offline operations.");
    await saveScreenshot(session, "offline-01-front-desk-after-failed-folio");

    // The overview and the POS rail tell the same, with no periodic check in between.
    await navigate(session, "Overview");
    await waitForTile(session, "Cloud connection", (tile) => tile.value === "Offline", "Offline");
    await located(session, badge("Working offline"));
    assert.equal((await session.findElements(By.xpath(badge("Online")))).length, 0);
    await saveScreenshot(session, "offline-02-overview-offline");
    await navigate(session, "Restaurant");
    await waitForRail(session, "Offline data");
    await saveScreenshot(session, "offline-03-pos-rail-offline");

    // Back online: the first request the cloud answers turns everything back.
    await running.cloud.goOnline();
    await click(session, "Refresh menu");
    await waitForRail(session, "Cloud connected");
    await waitForText(session, "Live menu");
    await saveScreenshot(session, "offline-04-pos-rail-online");
    await navigate(session, "Overview");
    await waitForTile(session, "Cloud connection", (tile) => tile.value === "Available", "Available");
    await located(session, badge("Online"));
    await navigate(session, "Front desk");
    await waitForFrontDeskBadge(session, "Live data");
    await saveScreenshot(session, "offline-05-front-desk-online");
  }));

test("a walk-in booked offline is listed once after the sync, under its cloud reference", () =>
  recorded("walk-in", async () => {
    const { session } = running.app;
    await waitForFrontDeskBadge(session, "Live data");
    await running.cloud.goOffline();
    await press(session, "//button[@aria-label='Refresh']", "Refresh");
    await waitForFrontDeskBadge(session, "Offline snapshot");

    await press(session, buttonIn("", "New reservation"));
    await located(session, `${DIALOG}[@aria-label='New reservation']`);
    await (await located(session, field(DIALOG, "First name"))).sendKeys("Wale");
    await (await located(session, field(DIALOG, "Last name"))).sendKeys("Walkin");
    await (await located(session, field(DIALOG, "Phone"))).sendKeys("+2348030000009");
    await press(session, `${DIALOG}//label[.//span[normalize-space(.)='Room 104']]//input[@type='checkbox']`, "Room 104");
    await press(session, buttonIn(DIALOG, "Save reservation"));
    const saved = await located(session, "//div[@role='status'][.//p[normalize-space(.)='Reservation saved on this workstation']]");
    const local = (await saved.getText()).match(/LOCAL-[0-9A-F]{8}/)?.[0];
    assert.ok(local, "the banner names the local reference");
    await openTab(session, "arrivals");
    await located(session, `//article[@aria-label=${literal(`Wale Walkin ${local}`)}]`, "the pending row");

    // The cloud comes back; the clerk refreshes, and the sync that follows
    // sends the walk-in while the clerk stays on the screen.
    await running.cloud.goOnline();
    await press(session, "//button[@aria-label='Refresh']", "Refresh");
    const confirmed = await located(
      session,
      "//div[@role='status'][.//p[normalize-space(.)='Reservation confirmed']]",
      "the confirmed banner",
    );
    const inCloud = (await cloudReservations()).filter(
      (entry) => entry.primaryGuest?.firstName === "Wale" && entry.primaryGuest?.lastName === "Walkin",
    );
    assert.equal(inCloud.length, 1, "the cloud holds the walk-in once");
    const reference = inCloud[0].confirmationCode;
    assert.match(await confirmed.getText(), new RegExp(`${reference} · Wale Walkin · Room 104`));
    await waitForText(session, `Reservation ${reference} confirmed by the cloud.`);

    const rows = await session.findElements(By.xpath("//article[starts-with(@aria-label, 'Wale Walkin')]"));
    const labels = await Promise.all(rows.map((row) => row.getAttribute("aria-label")));
    assert.deepEqual(labels, [`Wale Walkin ${reference}`], "listed once, under the cloud's reference");
    await saveScreenshot(session, "offline-06-walk-in-after-sync");
  }));

test("an order queued offline that the sync's cloud refuses is told on the POS that took it", () =>
  recorded("pos-refusal", async () => {
    const { session } = running.app;
    await navigate(session, "Restaurant");
    await waitForRail(session, "Cloud connected");
    // The cloud will refuse the order once it is back.
    await setCloudFault({
      method: "POST",
      path: "pos/RESTAURANT/orders",
      fault: "fail",
      status: 409,
      body: { code: "POS_KITCHEN_CLOSED", message: "The kitchen is closed for the night." },
      times: 1,
    });
    try {
      await running.cloud.goOffline();
      await click(session, "Takeaway");
      const tile = await session.wait(
        until.elementLocated(By.css('ul[aria-label="Menu items"] button:not([disabled])')),
        SCREEN_LIMIT_MS,
        "no menu item to add",
      );
      await tile.click();
      await click(session, "Send to kitchen");
      await waitForText(session, "Order saved locally and will sync automatically.");
      await waitForRail(session, "Offline data");

      await running.cloud.goOnline();
      await click(session, "Refresh menu");
      const alert = await located(session, "//*[@role='alert'][contains(., 'refused by the cloud during sync')]", "the refusal");
      assert.match(await alert.getText(), /^Order P-[0-9A-F]{6} was refused by the cloud during sync\. Review it in Pending and conflicted work on the Overview\.$/);
      assert.equal(await pageHasText(session, "Order saved locally and will sync automatically."), false, "no success notice beside the refusal");
      assert.equal(await pageHasText(session, "Print last invoice"), false, "no invoice for an order that does not exist");
      await saveScreenshot(session, "offline-07-pos-refused-after-sync");
    } finally {
      await clearCloudFaults();
    }
    await signOut(session);
  }));

test("a gateway's 502 to a queued stock movement turns nothing offline: the cloud answered", () =>
  recorded("gateway", async () => {
    const { session } = running.app;
    await signIn(session, manager);
    await waitForWorkspace(session);
    await waitForTile(session, "Cloud connection", (tile) => tile.value === "Available", "Available");
    await navigate(session, "Inventory");
    await waitForText(session, "Live data");
    const form = "//form[@aria-label='Quick operation']";
    for (const label of ["Store", "Product"]) {
      const select = await located(session, field(form, label));
      const value = await session.executeScript((element) => element.options[1]?.value ?? "", select);
      await setFieldValue(session, select, value);
    }
    await setCloudFault({ method: "POST", path: "inventory/movements", fault: "applied-fail", status: 502 });
    try {
      await press(session, buttonIn(form, "Save operation"));
      await waitForText(session, "Saved locally and waiting to sync.");
    } finally {
      await clearCloudFaults();
    }
    // The health probe is asked and finds the cloud there: nothing says offline.
    assert.equal(await pageHasText(session, "Offline snapshot"), false);
    // The area's source badge sits beside its Refresh button, as the front desk's does.
    assert.equal(await frontDeskBadge(session), "Live data");
    await saveScreenshot(session, "offline-07b-gateway-502-stays-online");
    await navigate(session, "Overview");
    await waitForTile(session, "Cloud connection", (tile) => tile.value === "Available", "Available after the 502");
    await signOut(session);
  }));

test("a housekeeper's overview shows what rooms tell and no false zeros", () =>
  recorded("housekeeper", async () => {
    const { session } = running.app;
    const paymentMethods = async () => (await cloudRequests("/api/v1/stays/payment-methods")).length;
    const askedBefore = await paymentMethods();
    await signIn(session, housekeeper);
    await waitForWorkspace(session);
    await waitForText(session, "Live cloud data");
    assert.deepEqual(await metric(session, "Occupancy"), ["—", "Not available"]);
    assert.deepEqual(await metric(session, "Arrivals"), ["—", "Not available"]);
    const ready = await metric(session, "Rooms ready");
    assert.match(ready[0], /^[1-9]\d*$/);
    const zeroPercent = await session.executeScript(() =>
      [...document.querySelectorAll("main *")].some((element) => element.children.length === 0 && element.textContent.trim() === "0%"),
    );
    assert.equal(zeroPercent, false, "no 0% while rooms are occupied");
    const occupied = await session.executeScript(() =>
      [...document.querySelectorAll('section[aria-label="Room position"] li')]
        .find((li) => li.firstElementChild?.textContent === "Occupied")
        ?.innerText.replace(/\s+/g, " ")
        .trim(),
    );
    assert.equal(occupied, "Occupied — —");
    await saveScreenshot(session, "offline-08-housekeeper-overview");
    // Neither the overview nor the front desk asks for payment methods a housekeeper may not see.
    await navigate(session, "Front desk");
    await waitForFrontDeskBadge(session, "Live data");
    assert.equal(await paymentMethods(), askedBefore, "payment methods were asked for");
    await signOut(session);
  }));

test("a read-only stakeholder's overview finishes loading", () =>
  recorded("stakeholder", async () => {
    const { session } = running.app;
    await signIn(session, stakeholder);
    await waitForWorkspace(session);
    await waitForText(session, "No data loaded");
    assert.equal(await pageHasText(session, "Loading data"), false);
    assert.deepEqual(await metric(session, "Occupancy"), ["—", "Not available"]);
    assert.equal((await statusTiles(session))["Cloud connection"] !== undefined, true);
    await saveScreenshot(session, "offline-09-stakeholder-overview");
    await signOut(session);
  }));
