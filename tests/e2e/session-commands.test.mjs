// The four session commands called from the page of the real executable
// against the local sample cloud: sign in, restore after a restart (online
// and with the cloud down), unlock, sign out, and a sign-out that comes
// while the cloud still answers a restore. The tests run in order on one
// data folder, as one workstation's life.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startDesktopApp, invokeFromPage } from "./support/desktop-app.mjs";
import {
  apiBaseUrl,
  clearCloudFaults,
  lateAnswersDone,
  manager,
  setCloudFault,
  startSampleCloud,
} from "./support/sample-cloud.mjs";
import { alertText, waitForAlert, waitForSignIn, waitForWorkspace } from "./support/workspace-ui.mjs";

const HARBOUR_VIEW = {
  id: "5b0e7f3a-2c4d-4e8f-9a1b-3c5d7e9f1a2b",
  name: "Harbour View Hotel",
  currency: "NGN",
  timezone: "Africa/Lagos",
};

function managerSession(connection) {
  return {
    user: { id: "0d1e2f3a-4b5c-4d6e-8f7a-1b2c3d4e5f60", email: manager.email, firstName: "Marta", lastName: "Silva" },
    property: HARBOUR_VIEW,
    roles: ["GENERAL_MANAGER"],
    connection,
  };
}

// The session without its long permission list, which is checked apart.
function withoutPermissions(reply) {
  assert.equal(reply.ok, true, JSON.stringify(reply));
  const { permissions, ...rest } = reply.value;
  assert.ok(permissions.includes("settings.manage"), "the manager's permissions came through");
  return rest;
}

const dataHome = mkdtempSync(join(tmpdir(), "korvane-e2e-workstation-"));
let cloud;
let app;

async function restartApp() {
  if (app) {
    await app.session.close();
    assert.equal(await app.waitForExit(), 0, "the app ended cleanly");
    await app.stop();
  }
  app = await startDesktopApp({ dataHome });
}

before(async () => {
  cloud = await startSampleCloud();
});

after(async () => {
  try {
    await app?.stop();
  } finally {
    await cloud?.stop();
    rmSync(dataHome, { recursive: true, force: true, maxRetries: 5 });
  }
});

test("sign-in from the page answers the online session and links the workstation", async () => {
  await restartApp();
  // The page's own restore found nothing and shows the sign-in screen.
  await waitForSignIn(app.session);

  const refused = await invokeFromPage(app.session, "login_desktop", {
    apiBaseUrl,
    email: manager.email,
    password: "not-the-password",
    rememberDevice: true,
  });
  assert.deepEqual(refused, {
    ok: false,
    error: { code: "AUTH_INVALID_CREDENTIALS", message: "The email or password is incorrect." },
  });

  // The e-mail is sent trimmed and in lower case; rememberDevice false still
  // keeps the session on the workstation.
  const signedIn = await invokeFromPage(app.session, "login_desktop", {
    apiBaseUrl,
    email: "  Manager@HarbourView.TEST ",
    password: manager.password,
    rememberDevice: false,
  });
  assert.deepEqual(withoutPermissions(signedIn), managerSession("ONLINE"));

  const status = await invokeFromPage(app.session, "get_desktop_status", {});
  assert.equal(status.value.propertyId, HARBOUR_VIEW.id);
});

test("after a restart the session is restored offline while the cloud is down, then online", async () => {
  await cloud.goOffline();
  await restartApp();
  // The page restores by itself and opens the workspace without the cloud.
  await waitForWorkspace(app.session);
  const offline = await invokeFromPage(app.session, "restore_desktop_session", { apiBaseUrl });
  assert.deepEqual(withoutPermissions(offline), managerSession("OFFLINE"));

  await cloud.goOnline();
  const online = await invokeFromPage(app.session, "restore_desktop_session", { apiBaseUrl });
  assert.deepEqual(withoutPermissions(online), managerSession("ONLINE"));

  // The tokens that restore received are the ones the next start uses.
  await restartApp();
  await waitForWorkspace(app.session);
  const again = await invokeFromPage(app.session, "restore_desktop_session", { apiBaseUrl });
  assert.deepEqual(withoutPermissions(again), managerSession("ONLINE"));
});

test("unlock checks the password locally and answers an offline session", async () => {
  const wrong = await invokeFromPage(app.session, "unlock_desktop", { password: "harbour-manager-2025" });
  assert.deepEqual(wrong, {
    ok: false,
    error: { code: "DESKTOP_UNLOCK_DENIED", message: "That password does not unlock this workstation." },
  });
  const unlocked = await invokeFromPage(app.session, "unlock_desktop", { password: manager.password });
  assert.deepEqual(withoutPermissions(unlocked), managerSession("OFFLINE"));
});

test("sign-out removes the session, the unlock verifier and the profile, and stays signed out", async () => {
  assert.deepEqual(await invokeFromPage(app.session, "logout_desktop", { apiBaseUrl }), { ok: true, value: null });
  assert.deepEqual(await invokeFromPage(app.session, "restore_desktop_session", { apiBaseUrl }), {
    ok: true,
    value: null,
  });
  assert.deepEqual(await invokeFromPage(app.session, "unlock_desktop", { password: manager.password }), {
    ok: false,
    error: {
      code: "DESKTOP_ONLINE_VERIFICATION_REQUIRED",
      message: "Sign in online once to enable secure offline unlocking.",
    },
  });
  // Signing out again is harmless.
  assert.deepEqual(await invokeFromPage(app.session, "logout_desktop", { apiBaseUrl }), { ok: true, value: null });

  await restartApp();
  await waitForSignIn(app.session);
  // The workstation stays linked to its hotel.
  const status = await invokeFromPage(app.session, "get_desktop_status", {});
  assert.equal(status.value.propertyId, HARBOUR_VIEW.id);
});

test("a sign-out while the cloud still answers the start-up restore stays signed out after a restart", async () => {
  const signedIn = await invokeFromPage(app.session, "login_desktop", {
    apiBaseUrl,
    email: manager.email,
    password: manager.password,
    rememberDevice: true,
  });
  assert.equal(signedIn.ok, true, JSON.stringify(signedIn));

  // The next start's restore refreshes: the cloud rotates the tokens at once
  // but its answer waits until released.
  await setCloudFault({ method: "POST", path: "auth/refresh", fault: "late", delayMs: 120_000 });
  try {
    await restartApp();
    await app.session.wait(async () => (await lateAnswersDone("POST", "auth/refresh")) === 1, 15_000,
      "the restore's refresh did not reach the cloud");
    assert.deepEqual(await invokeFromPage(app.session, "logout_desktop", { apiBaseUrl }), { ok: true, value: null });
  } finally {
    await clearCloudFaults();
  }

  // The restore's late answer keeps nothing: the sign-in screen says why.
  await waitForSignIn(app.session);
  await waitForAlert(app.session, "Sign in before using this desktop operation.");
  assert.deepEqual(await invokeFromPage(app.session, "restore_desktop_session", { apiBaseUrl }), {
    ok: true,
    value: null,
  });

  // A new process on the same data folder and keyring finds no session.
  await restartApp();
  await waitForSignIn(app.session);
  assert.equal(await alertText(app.session), null);
  assert.deepEqual(await invokeFromPage(app.session, "restore_desktop_session", { apiBaseUrl }), {
    ok: true,
    value: null,
  });
});
