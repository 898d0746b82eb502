// Closing the window ends the app cleanly: orders queued with the cloud away
// are in the store file itself once the app has ended (no "-wal" side file is
// left to lose), so a copy of that file alone holds them and the workstation's
// identity, and the next start finds them waiting.
import { test, after } from "node:test";
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { randomUUID } from "node:crypto";
import { copyFileSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { invokeFromPage, startDesktopApp } from "./support/desktop-app.mjs";
import { apiBaseUrl, manager, startSampleCloud } from "./support/sample-cloud.mjs";
import { waitForSignIn } from "./support/workspace-ui.mjs";

const run = promisify(execFile);
const workFolder = mkdtempSync(join(tmpdir(), "korvane-e2e-close-"));
const dataHome = join(workFolder, "data");
let cloud;
let app;

after(async () => {
  try {
    await app?.stop();
  } finally {
    await cloud?.stop();
    rmSync(workFolder, { recursive: true, force: true, maxRetries: 5 });
  }
});

function takeawayOrder(clientReference) {
  return {
    clientReference,
    orderType: "TAKEAWAY",
    tableId: null,
    stayId: null,
    customerName: null,
    covers: null,
    notes: null,
    action: "SEND",
    items: [{ menuItemId: "espresso", quantity: 1, notes: null }],
  };
}

// Answers the lines sqlite3 prints for `sql` on a read-only `file`.
async function query(file, sql) {
  const { stdout } = await run("sqlite3", ["-readonly", file, sql]);
  return stdout.trim().split("\n").filter((line) => line !== "");
}

function ok(reply) {
  assert.equal(reply.ok, true, JSON.stringify(reply));
  return reply.value;
}

test("orders queued with the cloud away are in the store file alone once the window is closed", async () => {
  cloud = await startSampleCloud();
  app = await startDesktopApp({ dataHome });
  await waitForSignIn(app.session);
  ok(
    await invokeFromPage(app.session, "login_desktop", {
      apiBaseUrl,
      email: manager.email,
      password: manager.password,
      rememberDevice: true,
    }),
  );
  const { deviceId } = ok(await invokeFromPage(app.session, "get_desktop_status"));

  await cloud.goOffline();
  const references = [];
  for (let i = 0; i < 3; i += 1) {
    const reference = `DESKTOP-${randomUUID()}`;
    const result = ok(
      await invokeFromPage(app.session, "submit_pos_order", {
        apiBaseUrl,
        outlet: "RESTAURANT",
        order: takeawayOrder(reference),
      }),
    );
    assert.equal(result.state, "QUEUED", JSON.stringify(result));
    references.push(reference);
  }

  await app.session.close();
  assert.equal(await app.waitForExit(), 0, "the app ended cleanly");
  const storeFolder = join(dataHome, "com.tavorendiquist.korvane.erp");
  const sideFiles = readdirSync(storeFolder).filter((name) => name.startsWith("vardeliqo-desktop.sqlite3-"));
  assert.deepEqual(sideFiles, [], "the store's side files are gone: the store file holds everything");

  // The store file alone, as a backup that copies only it would have it.
  const copy = join(workFolder, "store-file-alone.sqlite3");
  copyFileSync(app.storeFile, copy);
  assert.deepEqual(await query(copy, "SELECT id FROM desktop_device"), [deviceId]);
  assert.deepEqual(
    await query(copy, "SELECT aggregate_id FROM sync_outbox WHERE status = 'PENDING' ORDER BY aggregate_id"),
    [...references].sort(),
  );
  await app.stop();
  app = undefined;

  // The next start is the same workstation, with the three orders waiting.
  app = await startDesktopApp({ dataHome });
  await app.session.wait(async () => {
    try {
      return (await invokeFromPage(app.session, "get_desktop_status")).ok;
    } catch {
      return false; // the page's bridge is not there yet
    }
  }, 30_000);
  const status = ok(await invokeFromPage(app.session, "get_desktop_status"));
  assert.equal(status.deviceId, deviceId);
  assert.equal(status.pendingOperations, 3);
});
