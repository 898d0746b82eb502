// The page calling the backend's own commands through the real channel of the
// real executable, against the store it opened at start-up.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { startDesktopApp, invokeFromPage } from "./support/desktop-app.mjs";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

let app;

before(async () => {
  app = await startDesktopApp();
  await app.session.wait(async () => (await app.session.getTitle()) === "Korvane ERP Desktop", 15_000);
});

after(async () => {
  await app?.stop();
});

test("get_desktop_status answers the workstation's status record", async () => {
  const reply = await invokeFromPage(app.session, "get_desktop_status", {});
  assert.equal(reply.ok, true, JSON.stringify(reply));
  const status = reply.value;
  // Key order as the page sees it (the WebDriver transport does not keep it).
  const keys = await app.session.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__KORVANE_IPC__.invoke("get_desktop_status", {}).then((value) => done(Object.keys(value)), done);`,
  );
  assert.deepEqual(keys, [
    "deviceId",
    "propertyId",
    "schemaVersion",
    "pendingOperations",
    "conflicts",
    "lastSuccessfulSyncAt",
    "storageProtection",
    "awaitingOtherUsers",
  ]);
  assert.match(status.deviceId, UUID);
  assert.equal(status.propertyId, null);
  assert.equal(status.schemaVersion, 3);
  assert.equal(status.pendingOperations, 0);
  assert.equal(status.conflicts, 0);
  assert.equal(status.lastSuccessfulSyncAt, null);
  assert.equal(status.storageProtection, "AES-256-GCM \u00b7 OS credential vault");
  assert.equal(status.awaitingOtherUsers, 0);

  // The device identity is the store's and stays the same between calls.
  const again = await invokeFromPage(app.session, "get_desktop_status", {});
  assert.equal(again.value.deviceId, status.deviceId);
});

test("a name that is not a command is not found, exactly as written", async () => {
  for (const name of ["Get_desktop_status", "get_desktop_status ", "get_desktop_statuss", ""]) {
    const reply = await invokeFromPage(app.session, name, {});
    assert.deepEqual(reply, { ok: false, error: `Command ${name} not found` });
  }
});

test("the outbox commands answer lists and their errors in their own forms", async () => {
  // Nobody is signed in: nothing is listed, and nothing can be settled.
  assert.deepEqual(await invokeFromPage(app.session, "get_desktop_outbox", {}), { ok: true, value: [] });
  const signInFirst = { ok: false, error: { code: "DESKTOP_AUTH_REQUIRED", message: "Sign in first." } };
  assert.deepEqual(await invokeFromPage(app.session, "retry_desktop_operation", { operationId: "nothing" }), signInFirst);
  assert.deepEqual(await invokeFromPage(app.session, "discard_desktop_operation", { operationId: "nothing" }), signInFirst);
  assert.deepEqual(await invokeFromPage(app.session, "retry_desktop_operation", {}), {
    ok: false,
    error:
      "invalid args `operationId` for command `retry_desktop_operation`: " +
      "command retry_desktop_operation missing required key operationId",
  });
});

test("a call whose arguments hold half of an emoji is answered with an error, not left waiting", async () => {
  // Made inside the page: the text a user pastes after cutting it inside an emoji.
  const reply = await app.session.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const half = "see you \\ud83d\\ude00".slice(0, -1);
     window.__KORVANE_IPC__.invoke("retry_desktop_operation", { operationId: half })
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
  );
  assert.deepEqual(reply, {
    ok: false,
    error: "The text holds a broken character (half of an emoji or symbol). Remove it and try again.",
  });
});
