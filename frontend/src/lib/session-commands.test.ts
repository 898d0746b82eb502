import { describe, expect, it } from "vitest";
import { installFakeBackend, SESSION } from "../test/fixtures";
import { DesktopAuthError, toDesktopAuthError } from "./desktop-auth-error";
import {
  desktopSessionSchema,
  loginDesktop,
  logoutDesktop,
  restoreDesktopSession,
  unlockDesktop,
} from "./session-commands";

const FALLBACK = "The desktop authentication request could not be completed.";

describe("toDesktopAuthError", () => {
  it("keeps the backend's code and message", () => {
    const error = toDesktopAuthError({ code: "DESKTOP_UNLOCK_DENIED", message: "No.", extra: 1 });
    expect(error).toBeInstanceOf(DesktopAuthError);
    expect(error).toBeInstanceOf(Error);
    expect(error.name).toBe("DesktopAuthError");
    expect([error.code, error.message]).toEqual(["DESKTOP_UNLOCK_DENIED", "No."]);
  });

  it.each([
    ["a bare message", "Command restore_desktop_session not found"],
    ["a record without a message", { code: "X" }],
    ["an Error", new Error("boom")],
    ["null", null],
  ])("turns %s into the generic error", (_kind, failure) => {
    const error = toDesktopAuthError(failure);
    expect([error.code, error.message]).toEqual(["DESKTOP_AUTH_ERROR", FALLBACK]);
  });
});

describe("desktopSessionSchema", () => {
  it("drops undeclared fields", () => {
    const parsed = desktopSessionSchema.parse({ ...SESSION, token: "secret", user: { ...SESSION.user, pin: 1 } });
    expect(parsed).toEqual(SESSION);
  });

  it.each([
    ["an e-mail with two full stops", { ...SESSION, user: { ...SESSION.user, email: "a..b@hotel.example" } }],
    ["an e-mail without a domain", { ...SESSION, user: { ...SESSION.user, email: "ama@" } }],
    ["an empty property name", { ...SESSION, property: { ...SESSION.property, name: "" } }],
    ["an unknown connection", { ...SESSION, connection: "CACHED" }],
    ["missing permissions", { ...SESSION, permissions: undefined }],
  ])("refuses %s", (_why, value) => {
    expect(desktopSessionSchema.safeParse(value).success).toBe(false);
  });
});

describe("session wrappers", () => {
  it("send exactly the documented arguments", async () => {
    const backend = installFakeBackend({
      login_desktop: () => SESSION,
      restore_desktop_session: () => SESSION,
      unlock_desktop: () => SESSION,
      logout_desktop: () => null,
    });
    const login = { apiBaseUrl: "https://c.example/api/v1", email: "a@b.example", password: "p4ssword!", rememberDevice: true };

    await loginDesktop(login);
    await restoreDesktopSession("https://c.example/api/v1");
    await unlockDesktop("p4ssword!");
    await expect(logoutDesktop("https://c.example/api/v1")).resolves.toBeUndefined();

    expect(backend.calls).toEqual([
      { command: "login_desktop", args: login },
      { command: "restore_desktop_session", args: { apiBaseUrl: "https://c.example/api/v1" } },
      { command: "unlock_desktop", args: { password: "p4ssword!" } },
      { command: "logout_desktop", args: { apiBaseUrl: "https://c.example/api/v1" } },
    ]);
  });

  it("restore answers null when there is no saved session", async () => {
    installFakeBackend({ restore_desktop_session: () => null });
    await expect(restoreDesktopSession("https://c.example/api/v1")).resolves.toBeNull();
  });

  it.each([
    ["a command error", () => Promise.reject({ code: "DESKTOP_SESSION_INVALID", message: "Sign in again." }), "DESKTOP_SESSION_INVALID"],
    ["a malformed session", () => ({ ...SESSION, roles: "ADMIN" }), "DESKTOP_AUTH_ERROR"],
    ["a missing command", undefined, "DESKTOP_AUTH_ERROR"],
  ])("unlock rejects with DesktopAuthError for %s", async (_why, handler, code) => {
    installFakeBackend(handler === undefined ? {} : { unlock_desktop: handler });
    const failure = await unlockDesktop("p4ssword!").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(DesktopAuthError);
    expect((failure as DesktopAuthError).code).toBe(code);
  });
});
