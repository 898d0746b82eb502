import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { LockScreenProps } from "../features/session/LockScreen";
import type { SignInScreenProps } from "../features/session/SignInScreen";
import { API_BASE_URL } from "../lib/api-base-url";
import { THEME_STORAGE_KEY } from "../lib/theme";
import { deferred, health, installFakeBackend, SESSION, STATUS, type FakeBackend } from "../test/fixtures";
import { loadOwnerHouse } from "../features/owner-house/owner-house-commands";
import { ACTIVITY_EVENTS, DesktopApp } from "./DesktopApp";

// The session screens are stand-ins here: the root's own handlers are under test.
vi.mock("../features/session/SignInScreen", () => ({
  SignInScreen: (props: SignInScreenProps) => {
    const [error, setError] = useState<string | null>(null);
    return (
      <section aria-label="Sign in">
        <p>initial error: {props.initialError ?? "none"}</p>
        <p>device: {props.deviceStatus?.deviceId ?? "unknown"}</p>
        <p>shown error: {error ?? "none"}</p>
        <button
          type="button"
          onClick={() => {
            props
              .onLogin({ email: "ama.mensah@harbourview.example", password: "harbour-pass", rememberDevice: true })
              .catch((failure: unknown) =>
                setError(failure instanceof Error ? failure.message : "Sign-in could not be completed."),
              );
          }}
        >
          Submit sign-in
        </button>
      </section>
    );
  },
}));

vi.mock("../features/session/LockScreen", () => ({
  LockScreen: (props: LockScreenProps) => {
    const [error, setError] = useState<string | null>(null);
    return (
      <section aria-label="Locked">
        <p>locked for {props.email}</p>
        <p>shown error: {error ?? "none"}</p>
        <button
          type="button"
          onClick={() => {
            props.onUnlock("harbour-pass").catch((failure: Error) => setError(failure.message));
          }}
        >
          Submit unlock
        </button>
        <button type="button" onClick={props.onSignOut}>
          Sign out instead
        </button>
      </section>
    );
  },
}));

// No work screen is mounted: only the root's own command traffic is counted here.
vi.mock("./workspace-screens", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./workspace-screens")>()),
  BUILT_WORKSPACE_SCREENS: {},
}));

const MINUTE = 60_000;
const IDLE = 900_000;

/** Moves the clock, then lets replies, re-renders and the timers they start at 0 ms settle. */
async function flush(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
  for (let round = 0; round < 3; round += 1) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
  }
}

function workspaceBackend(state: "AVAILABLE" | "DEGRADED" | "UNREACHABLE" = "AVAILABLE"): FakeBackend {
  return installFakeBackend({
    get_desktop_status: () => STATUS,
    check_cloud_health: () => health(state),
    restore_desktop_session: () => SESSION,
    sync_desktop_outbox: () => [],
    logout_desktop: () => null,
    unlock_desktop: () => SESSION,
  });
}

async function openWorkspace(backend: FakeBackend) {
  render(<DesktopApp />);
  await flush();
  expect(screen.getByRole("button", { name: "Lock" })).toBeInTheDocument();
  return backend;
}

function isLocked() {
  return screen.queryByRole("region", { name: "Locked" }) !== null;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("DesktopApp start-up", () => {
  it("shows the restoring screen, then sign-in with the generic error when the backend lacks the session commands", async () => {
    const backend = installFakeBackend();
    render(<DesktopApp />);

    expect(screen.getByRole("status")).toHaveTextContent("Opening this workstation…");
    expect(screen.getByText("Checking the secure saved session")).toBeInTheDocument();
    expect(backend.calls).toEqual([
      { command: "get_desktop_status", args: {} },
      { command: "check_cloud_health", args: { apiBaseUrl: API_BASE_URL } },
      { command: "restore_desktop_session", args: { apiBaseUrl: API_BASE_URL } },
    ]);

    await flush();
    expect(screen.getByText("initial error: The desktop authentication request could not be completed.")).toBeInTheDocument();
    expect(screen.getByText("device: unknown")).toBeInTheDocument();
  });

  it("opens sign-in without an error when no session is saved", async () => {
    installFakeBackend({ get_desktop_status: () => STATUS, restore_desktop_session: () => null });
    render(<DesktopApp />);
    await flush();
    expect(screen.getByText("initial error: none")).toBeInTheDocument();
    expect(screen.getByText(`device: ${STATUS.deviceId}`)).toBeInTheDocument();
  });

  it("shows the restore error's own message", async () => {
    installFakeBackend({
      restore_desktop_session: () =>
        Promise.reject({ code: "DESKTOP_ONLINE_VERIFICATION_REQUIRED", message: "Connect to verify this session." }),
    });
    render(<DesktopApp />);
    await flush();
    expect(screen.getByText("initial error: Connect to verify this session.")).toBeInTheDocument();
  });

  it("opens the workspace when the saved session comes back even if the status read fails", async () => {
    const backend = workspaceBackend();
    backend.handlers.get_desktop_status = () => Promise.reject("The desktop identity is unavailable.");
    await openWorkspace(backend);
    expect(backend.commandsCalled()).toContain("sync_desktop_outbox");
  });
});

describe("DesktopApp cloud loop", () => {
  it("with the cloud AVAILABLE synchronises and then reads the status, at once and every minute", async () => {
    const backend = await openWorkspace(workspaceBackend("AVAILABLE"));
    expect(backend.commandsCalled().slice(3)).toEqual(["check_cloud_health", "sync_desktop_outbox", "get_desktop_status"]);
    expect(backend.calls[4]?.args).toEqual({ apiBaseUrl: API_BASE_URL });

    backend.calls.length = 0;
    await flush(MINUTE);
    expect(backend.commandsCalled()).toEqual(["check_cloud_health", "sync_desktop_outbox", "get_desktop_status"]);
  });

  it.each(["DEGRADED", "UNREACHABLE"] as const)("with the cloud %s only stores the health", async (state) => {
    const backend = await openWorkspace(workspaceBackend(state));
    await flush(2 * MINUTE);
    expect(backend.commandsCalled().slice(3)).toEqual(["check_cloud_health", "check_cloud_health", "check_cloud_health"]);
  });

  it("checks again when the window comes back online, but not while signed out", async () => {
    const backend = await openWorkspace(workspaceBackend("DEGRADED"));
    backend.calls.length = 0;
    await act(async () => {
      window.dispatchEvent(new Event("online"));
    });
    await flush();
    expect(backend.commandsCalled()).toEqual(["check_cloud_health"]);

    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    await flush();
    expect(screen.getByRole("region", { name: "Sign in" })).toBeInTheDocument();
    backend.calls.length = 0;
    await act(async () => {
      window.dispatchEvent(new Event("online"));
    });
    await flush(2 * MINUTE);
    expect(backend.calls).toEqual([]);
  });

  it("checks and synchronises at once when a screen's command finds the cloud answering again", async () => {
    const backend = workspaceBackend("UNREACHABLE");
    let owner: () => unknown = () => Promise.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "The cloud API cannot be reached." });
    backend.handlers.load_owner_house = () => owner();
    await openWorkspace(backend);
    // Another unreachable answer is no news.
    await act(async () => {
      await loadOwnerHouse("2026-12").catch(() => undefined);
    });
    await flush();
    backend.calls.length = 0;
    await act(async () => {
      await loadOwnerHouse("2026-12").catch(() => undefined);
    });
    await flush();
    expect(backend.commandsCalled()).toEqual(["load_owner_house"]);

    owner = () => ({ month: "2026-12" });
    backend.handlers.check_cloud_health = () => health("AVAILABLE");
    backend.calls.length = 0;
    await act(async () => {
      await loadOwnerHouse("2026-12").catch(() => undefined);
    });
    await flush();
    expect(backend.commandsCalled()).toEqual(["load_owner_house", "check_cloud_health", "sync_desktop_outbox", "get_desktop_status"]);
  });

  it("keeps running after a failed synchronisation", async () => {
    const backend = workspaceBackend("AVAILABLE");
    backend.handlers.sync_desktop_outbox = () => Promise.reject({ code: "DESKTOP_LOCAL_ERROR", message: "x" });
    await openWorkspace(backend);
    backend.calls.length = 0;
    await flush(MINUTE);
    expect(backend.commandsCalled()).toEqual(["check_cloud_health", "sync_desktop_outbox"]);
  });
});

describe("DesktopApp idle lock", () => {
  it("locks after 900 seconds without input", async () => {
    await openWorkspace(workspaceBackend("DEGRADED"));
    await flush(IDLE - 1);
    expect(isLocked()).toBe(false);
    await flush(1);
    expect(isLocked()).toBe(true);
    expect(screen.getByText(`locked for ${SESSION.user.email}`)).toBeInTheDocument();
  });

  it.each(ACTIVITY_EVENTS)("%s at 899 seconds postpones the lock by a full 900 seconds", async (eventName) => {
    await openWorkspace(workspaceBackend("DEGRADED"));
    await flush(899_000);
    await act(async () => {
      window.dispatchEvent(new Event(eventName));
    });
    await flush(IDLE - 1);
    expect(isLocked()).toBe(false);
    await flush(1);
    expect(isLocked()).toBe(true);
  });

  it("does not count mouse movement without a press", async () => {
    await openWorkspace(workspaceBackend("DEGRADED"));
    await flush(899_000);
    await act(async () => {
      window.dispatchEvent(new Event("mousemove"));
    });
    await flush(1_000);
    expect(isLocked()).toBe(true);
  });

  it("unlocks into a fresh workspace with a new check at once", async () => {
    const backend = await openWorkspace(workspaceBackend("DEGRADED"));
    fireEvent.click(screen.getByRole("button", { name: "Lock" }));
    expect(isLocked()).toBe(true);

    backend.calls.length = 0;
    await flush(5 * MINUTE);
    expect(backend.calls).toEqual([]);

    fireEvent.click(screen.getByRole("button", { name: "Submit unlock" }));
    await flush();
    expect(screen.getByRole("button", { name: "Lock" })).toBeInTheDocument();
    expect(backend.commandsCalled()).toEqual(["unlock_desktop", "check_cloud_health"]);
    expect(backend.calls[0]?.args).toEqual({ password: "harbour-pass" });

    await flush(IDLE - 1);
    expect(isLocked()).toBe(false);
    await flush(1);
    expect(isLocked()).toBe(true);
  });

  it("stays locked and shows the message when unlocking fails", async () => {
    const backend = await openWorkspace(workspaceBackend("DEGRADED"));
    backend.handlers.unlock_desktop = () =>
      Promise.reject({ code: "DESKTOP_UNLOCK_DENIED", message: "That password does not unlock this workstation." });
    fireEvent.click(screen.getByRole("button", { name: "Lock" }));
    fireEvent.click(screen.getByRole("button", { name: "Submit unlock" }));
    await flush();
    expect(isLocked()).toBe(true);
    expect(screen.getByText("shown error: That password does not unlock this workstation.")).toBeInTheDocument();
  });
});

describe("DesktopApp unlock and sign-out together", () => {
  it.each([
    ["signs out", () => null, "Sign in"],
    ["fails to sign out", () => Promise.reject("refused"), "Locked"],
  ])("a password check answering after the user %s does not reopen the workspace", async (_what, logout, shown) => {
    const backend = await openWorkspace(workspaceBackend("DEGRADED"));
    const check = deferred<typeof SESSION>();
    backend.handlers.unlock_desktop = () => check.promise;
    backend.handlers.logout_desktop = logout;
    fireEvent.click(screen.getByRole("button", { name: "Lock" }));
    fireEvent.click(screen.getByRole("button", { name: "Submit unlock" }));
    fireEvent.click(screen.getByRole("button", { name: "Sign out instead" }));
    await flush();

    await act(async () => check.resolve(SESSION));
    await flush();
    expect(screen.getByRole("region", { name: shown })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Lock" })).not.toBeInTheDocument();
  });
});

describe("DesktopApp sign-in and sign-out", () => {
  it("signs in with the API address and the form values, reads the status, then opens the workspace", async () => {
    const backend = installFakeBackend({
      restore_desktop_session: () => null,
      login_desktop: () => SESSION,
      get_desktop_status: () => STATUS,
      check_cloud_health: () => health("DEGRADED"),
    });
    render(<DesktopApp />);
    await flush();
    backend.calls.length = 0;

    fireEvent.click(screen.getByRole("button", { name: "Submit sign-in" }));
    await flush();
    expect(backend.calls.slice(0, 2)).toEqual([
      {
        command: "login_desktop",
        args: {
          apiBaseUrl: API_BASE_URL,
          email: "ama.mensah@harbourview.example",
          password: "harbour-pass",
          rememberDevice: true,
        },
      },
      { command: "get_desktop_status", args: {} },
    ]);
    expect(screen.getByRole("button", { name: "Lock" })).toBeInTheDocument();
  });

  it.each([
    ["sign-in", { login_desktop: () => Promise.reject({ code: "DESKTOP_LOGIN_INVALID", message: "Enter a valid work email and password." }) }, "Enter a valid work email and password."],
    ["the status read after sign-in", { login_desktop: () => SESSION, get_desktop_status: () => Promise.reject("The conflict count is unavailable.") }, "Sign-in could not be completed."],
  ])("stays on sign-in when %s fails", async (_step, handlers, message) => {
    installFakeBackend({ restore_desktop_session: () => null, ...handlers });
    render(<DesktopApp />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Submit sign-in" }));
    await flush();
    expect(screen.getByRole("region", { name: "Sign in" })).toBeInTheDocument();
    expect(screen.getByText(`shown error: ${message}`)).toBeInTheDocument();
  });

  it("keeps the workspace and re-enables Sign out when signing out fails", async () => {
    const backend = await openWorkspace(workspaceBackend("DEGRADED"));
    let refuse: (reason: unknown) => void = () => {};
    backend.handlers.logout_desktop = () => new Promise((_resolve, reject) => (refuse = reject));

    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    await flush();
    expect(screen.getByRole("button", { name: "Signing out…" })).toBeDisabled();

    await act(async () => {
      refuse({ code: "DESKTOP_LOCAL_ERROR", message: "The session could not be cleared." });
    });
    await flush();
    expect(screen.getByRole("button", { name: "Sign out" })).toBeEnabled();
    expect(screen.getByRole("button", { name: "Lock" })).toBeInTheDocument();
  });

  it("signs out from the lock screen", async () => {
    const backend = await openWorkspace(workspaceBackend("DEGRADED"));
    fireEvent.click(screen.getByRole("button", { name: "Lock" }));
    backend.handlers.logout_desktop = () => Promise.reject("refused");
    fireEvent.click(screen.getByRole("button", { name: "Sign out instead" }));
    await flush();
    expect(isLocked()).toBe(true);

    backend.handlers.logout_desktop = () => null;
    fireEvent.click(screen.getByRole("button", { name: "Sign out instead" }));
    await flush();
    expect(screen.getByRole("region", { name: "Sign in" })).toBeInTheDocument();
    expect(screen.getByText("initial error: none")).toBeInTheDocument();
  });
});

describe("DesktopApp theme", () => {
  it("applies the stored theme at start and stores each switch", async () => {
    window.localStorage.setItem(THEME_STORAGE_KEY, "dark");
    installFakeBackend();
    render(<DesktopApp />);
    const root = document.documentElement;
    expect(root).toHaveClass("dark");
    expect(root.style.colorScheme).toBe("dark");

    fireEvent.click(screen.getByRole("button", { name: "Use light theme" }));
    expect(root).not.toHaveClass("dark");
    expect(root.style.colorScheme).toBe("light");
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe("light");
    await flush();
  });

  it("writes light when nothing was stored", () => {
    installFakeBackend();
    render(<DesktopApp />);
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe("light");
    expect(document.documentElement).not.toHaveClass("dark");
  });
});
