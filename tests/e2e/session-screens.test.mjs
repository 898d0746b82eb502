// The sign-in and lock screens, the status strip and the outbox panel in the
// real window, driven with clicks and key presses against the local sample
// cloud. The tests run in order on one workstation.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { randomUUID } from "node:crypto";
import { promisify } from "node:util";
import { useSampleCloudAndApp } from "./support/cloud-and-app.mjs";
import { invokeFromPage, saveScreenshot } from "./support/desktop-app.mjs";
import { apiBaseUrl, cloudAccessCookie, cloudRequests, manager } from "./support/sample-cloud.mjs";
import { until } from "selenium-webdriver";
import {
  alertText,
  buttonNamed,
  click,
  fieldValue,
  outboxRows,
  pageHasText,
  signIn,
  statusTiles,
  typeInto,
  unlock,
  waitForAlert,
  waitForLock,
  waitForSignIn,
  waitForTile,
  waitForWorkspace,
  SCREEN_LIMIT_MS,
} from "./support/workspace-ui.mjs";

const storeTool = process.env.KORVANE_STORE_TOOL;
if (!storeTool) throw new Error("KORVANE_STORE_TOOL must name the korvane-test-store-tool program");

const FIRST_SETUP_NOTE = "First setup requires an administrator account.";
const NOT_SYNCED = "Not synced yet";

const running = useSampleCloudAndApp();

// A formatted time, not one of the placeholders.
const synced = (tile) => tile.detail !== NOT_SYNCED && tile.detail !== "Sync time unavailable";

test("a new user signs in, sees the workspace, locks, unlocks and signs out", async () => {
  const { session } = running.app;
  await waitForSignIn(session);
  assert.equal(await pageHasText(session, FIRST_SETUP_NOTE), true, "an unlinked workstation shows the setup note");

  await signIn(session, manager);
  await waitForWorkspace(session);
  // The workspace checks the cloud as it opens and runs a sync.
  await waitForTile(session, "Cloud connection", (t) => t.value === "Available", "Available");
  await waitForTile(session, "Sync queue", (t) => t.value === "Clear" && synced(t), "a last sync time");
  const tiles = await statusTiles(session);
  assert.deepEqual(Object.keys(tiles), ["Cloud connection", "Local database", "Sync queue", "Workstation"]);
  assert.match(tiles["Cloud connection"].detail, /^\d+ ms$/);
  assert.deepEqual(tiles["Local database"], { value: "Schema v3", detail: "AES-256-GCM \u00b7 OS credential vault" });
  assert.deepEqual(tiles["Workstation"], { value: "Approved", detail: manager.email });
  assert.equal(await outboxRows(session), null, "no outbox panel while nothing waits");
  const shot = await saveScreenshot(session, "signed-in-workspace");
  console.log(`# screenshot of the signed-in workspace: ${shot}`);

  await click(session, "Lock");
  await waitForLock(session);
  assert.equal(await pageHasText(session, manager.email), true, "the lock screen names the user");

  await unlock(session, "harbour-manager-2025");
  await waitForAlert(session, "That password does not unlock this workstation.");
  assert.equal(await fieldValue(session, "unlock-password"), "", "a refused password is cleared");
  await waitForLock(session);

  await unlock(session, manager.password);
  await waitForWorkspace(session);
  await waitForTile(session, "Workstation", (t) => t.detail === manager.email, "the user");

  await click(session, "Sign out");
  await waitForSignIn(session);
  assert.equal(await alertText(session), null);
  // Now linked to the hotel, the workstation no longer asks for first setup.
  assert.equal(await pageHasText(session, FIRST_SETUP_NOTE), false);
  assert.deepEqual(await invokeFromPage(session, "restore_desktop_session", { apiBaseUrl }), { ok: true, value: null });
});

test("with the cloud stopped a queued order waits in the outbox panel and is sent when it is back", async () => {
  const { session } = running.app;
  await signIn(session, manager);
  await waitForWorkspace(session);
  await waitForTile(session, "Cloud connection", (t) => t.value === "Available", "Available");

  await running.cloud.goOffline();
  // An order taken while the cloud is away is queued (as the point of sale does).
  const clientReference = `E2E-${randomUUID()}`;
  const { stdout } = await promisify(execFile)(storeTool, ["enqueue-pos-order", running.app.storeFile, clientReference]);
  assert.match(stdout.trim(), /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);

  // Locking and unlocking needs no cloud; the workspace opens again and its
  // panel reads the outbox.
  await click(session, "Lock");
  await unlock(session, manager.password);
  await waitForWorkspace(session);
  await waitForTile(session, "Cloud connection", (t) => t.value === "Offline", "Offline");
  await session.wait(async () => (await outboxRows(session)) !== null, SCREEN_LIMIT_MS, "no outbox panel");
  const pendingRow = {
    title: "Pos Order Create",
    aggregateId: clientReference,
    status: "pending",
    errorCode: null,
    buttons: [],
  };
  assert.deepEqual(await outboxRows(session), [pendingRow]);

  // Retrying while the cloud is away leaves the order waiting, not in conflict.
  await click(session, "Retry pending");
  await waitForTile(session, "Sync queue", (t) => t.value === "1 waiting", "1 waiting");
  assert.deepEqual(await outboxRows(session), [pendingRow]);

  await running.cloud.goOnline();
  await click(session, "Retry pending");
  await session.wait(async () => (await outboxRows(session)) === null, SCREEN_LIMIT_MS, "the panel stayed");
  await waitForTile(session, "Sync queue", (t) => t.value === "Clear" && synced(t), "Clear after the sync");
  assert.deepEqual(await invokeFromPage(session, "get_desktop_outbox", {}), { ok: true, value: [] });

  // The cloud holds the order: the same reference again is already created.
  const again = await fetch(`${apiBaseUrl}/pos/RESTAURANT/orders`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Cookie: await cloudAccessCookie(manager) },
    body: JSON.stringify({ clientReference }),
  });
  assert.equal(again.status, 409);
  assert.equal((await again.json()).code, "POS_ORDER_ALREADY_CREATED");
});

test("work queued offline is sent only under its author's session; others see it only as waiting", async () => {
  const { session } = running.app;
  const frontDesk = { email: "frontdesk@harbourview.test", password: "harbour-desk-2024" };
  await waitForWorkspace(session);
  await waitForTile(session, "Workstation", (t) => t.detail === manager.email, "the manager");

  // The manager's order is queued while the cloud is away; the manager signs out.
  await running.cloud.goOffline();
  const clientReference = `E2E-${randomUUID()}`;
  await promisify(execFile)(storeTool, ["enqueue-pos-order", running.app.storeFile, clientReference]);
  await click(session, "Sign out");
  await waitForSignIn(session);
  await running.cloud.goOnline();

  // The receptionist's sign-in syncs, but only the receptionist's own work.
  await signIn(session, frontDesk);
  await waitForWorkspace(session);
  await waitForTile(session, "Sync queue", (t) => t.value === "1 waiting" && synced(t), "a sync that left 1 waiting");
  const waiting = "1 change queued by another user waits for its author to sign in.";
  await session.wait(async () => await pageHasText(session, waiting), SCREEN_LIMIT_MS, "no line for the manager's order");
  assert.deepEqual(await outboxRows(session), [], "none of the manager's work is listed");
  assert.equal(await pageHasText(session, clientReference), false);
  assert.deepEqual(await invokeFromPage(session, "get_desktop_outbox", {}), { ok: true, value: [] });
  await session.executeScript(() =>
    document.querySelector('section[aria-labelledby="outbox-title"]').scrollIntoView({ block: "center" }),
  );
  const shot = await saveScreenshot(session, "outbox-waiting-for-its-author");
  console.log(`# screenshot of another user's queued work: ${shot}`);
  const sent = async () =>
    (await cloudRequests("/api/v1/pos/RESTAURANT/orders")).filter((r) => r.body.includes(clientReference)).length;
  assert.equal(await sent(), 0, "the manager's order went under the receptionist's session");

  // The manager's own sign-in sends it.
  await click(session, "Sign out");
  await signIn(session, manager);
  await waitForWorkspace(session);
  await waitForTile(session, "Sync queue", (t) => t.value === "Clear" && synced(t), "Clear after the sync");
  assert.equal(await sent(), 1);
  assert.deepEqual(await invokeFromPage(session, "get_desktop_outbox", {}), { ok: true, value: [] });
});

// The process id of this test session's Secret Service (the keyring daemon
// that owns its name on the session bus).
async function keyringDaemonPid() {
  const { stdout } = await promisify(execFile)("gdbus", [
    "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
    "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", "org.freedesktop.secrets",
  ]);
  const pid = Number(/\(uint32 (\d+),\)/.exec(stdout)?.[1]);
  assert.ok(Number.isInteger(pid) && pid > 0, `no keyring daemon: ${stdout}`);
  return pid;
}

test("while the keyring does not answer, the lock screen shows it is checking and the window keeps answering", async () => {
  const { session } = running.app;
  await waitForWorkspace(session);
  await click(session, "Lock");
  await waitForLock(session);
  await typeInto(session, "unlock-password", manager.password);

  const keyring = await keyringDaemonPid();
  process.kill(keyring, "SIGSTOP");
  try {
    await click(session, "Unlock");
    const checking = await session.wait(until.elementLocated(buttonNamed("Unlocking…")), SCREEN_LIMIT_MS,
      "no checking state");
    assert.equal(await checking.isEnabled(), false);
    assert.equal(await fieldValue(session, "unlock-password"), manager.password, "the password is kept while checking");
    const shot = await saveScreenshot(session, "lock-screen-checking");
    console.log(`# screenshot of the lock screen while the keyring is stalled: ${shot}`);
    // The window's own thread is free: a synchronous command answers now.
    const status = await invokeFromPage(session, "get_desktop_status", {});
    assert.equal(status.ok, true, JSON.stringify(status));
  } finally {
    process.kill(keyring, "SIGCONT");
  }
  await waitForWorkspace(session);
  await waitForTile(session, "Workstation", (t) => t.detail === manager.email, "the user");
});
