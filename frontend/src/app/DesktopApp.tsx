import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { PosOrderMemoryProvider } from "../features/pos/order-memory";
import { PrintFailureNoticeProvider } from "../features/printing";
import { LockScreen } from "../features/session/LockScreen";
import { SignInScreen, type SignInValues } from "../features/session/SignInScreen";
import { API_BASE_URL } from "../lib/api-base-url";
import { onCloudRegained, useCloudHealth } from "../lib/cloud-state";
import { DesktopAuthError } from "../lib/desktop-auth-error";
import {
  loginDesktop,
  logoutDesktop,
  restoreDesktopSession,
  unlockDesktop,
  type DesktopSession,
} from "../lib/session-commands";
import {
  checkCloudHealth,
  getDesktopStatus,
  syncDesktopOutbox,
  type DesktopStatus,
} from "../lib/status-commands";
import { applyTheme, readStoredTheme, toggleTheme, type Theme } from "../lib/theme";
import { RestoringScreen } from "./RestoringScreen";
import { WorkspaceShell } from "./WorkspaceShell";

export type DesktopAppState = "RESTORING" | "LOGIN" | "WORKSPACE" | "LOCKED";

export const CLOUD_CHECK_INTERVAL_MS = 60_000;
export const IDLE_LOCK_TIMEOUT_MS = 900_000;
export const ACTIVITY_EVENTS = ["pointerdown", "keydown", "wheel", "touchstart"] as const;

function ignore(): void {}

export function DesktopApp() {
  const [appState, setAppState] = useState<DesktopAppState>("RESTORING");
  const [session, setSession] = useState<DesktopSession | null>(null);
  const [status, setStatus] = useState<DesktopStatus | null>(null);
  // Fed by the probes below and by every command that went to the cloud.
  const health = useCloudHealth();
  const [initialError, setInitialError] = useState<string | null>(null);
  const [checkingCloud, setCheckingCloud] = useState(true);
  const [loggingOut, setLoggingOut] = useState(false);
  const [theme, setTheme] = useState<Theme>(readStoredTheme);

  // Before paint, so a dark workstation never flashes light.
  useLayoutEffect(() => {
    applyTheme(theme);
  }, [theme]);

  const onToggleTheme = useCallback(() => setTheme(toggleTheme), []);

  useEffect(() => {
    let alive = true;
    getDesktopStatus().then((result) => {
      if (alive) setStatus(result);
    }, ignore);
    checkCloudHealth(API_BASE_URL)
      .catch(ignore)
      .finally(() => {
        if (alive) setCheckingCloud(false);
      });
    restoreDesktopSession(API_BASE_URL).then(
      (restored) => {
        if (!alive) return;
        if (restored === null) {
          setAppState("LOGIN");
          return;
        }
        setSession(restored);
        setAppState("WORKSPACE");
      },
      (error: unknown) => {
        if (!alive) return;
        setInitialError(error instanceof DesktopAuthError ? error.message : null);
        setAppState("LOGIN");
      },
    );
    return () => {
      alive = false;
    };
  }, []);

  // Checks under way; a regained answer starts one only when none is running.
  const cloudChecks = useRef(0);

  const checkCloudAndSync = useCallback(async () => {
    cloudChecks.current += 1;
    setCheckingCloud(true);
    try {
      const result = await checkCloudHealth(API_BASE_URL);
      if (result.state === "AVAILABLE" && session !== null) {
        await syncDesktopOutbox(API_BASE_URL);
        setStatus(await getDesktopStatus());
      }
    } finally {
      cloudChecks.current -= 1;
      setCheckingCloud(cloudChecks.current > 0);
    }
  }, [session]);

  const inWorkspace = appState === "WORKSPACE" && session !== null;

  useEffect(() => {
    if (!inWorkspace) return;
    const run = () => {
      checkCloudAndSync().catch(ignore);
    };
    const first = window.setTimeout(run, 0);
    const interval = window.setInterval(run, CLOUD_CHECK_INTERVAL_MS);
    window.addEventListener("online", run);
    // A command that reaches the cloud again counts as coming back online.
    const stopListening = onCloudRegained(() => {
      if (cloudChecks.current === 0) run();
    });
    return () => {
      window.clearTimeout(first);
      window.clearInterval(interval);
      window.removeEventListener("online", run);
      stopListening();
    };
  }, [inWorkspace, checkCloudAndSync]);

  useEffect(() => {
    if (!inWorkspace) return;
    const lock = () => setAppState("LOCKED");
    let timer = window.setTimeout(lock, IDLE_LOCK_TIMEOUT_MS);
    const onActivity = () => {
      window.clearTimeout(timer);
      timer = window.setTimeout(lock, IDLE_LOCK_TIMEOUT_MS);
    };
    for (const name of ACTIVITY_EVENTS) {
      window.addEventListener(name, onActivity, { passive: true });
    }
    return () => {
      window.clearTimeout(timer);
      for (const name of ACTIVITY_EVENTS) {
        window.removeEventListener(name, onActivity);
      }
    };
  }, [inWorkspace, session]);

  const handleLogin = useCallback(async (values: SignInValues) => {
    setInitialError(null);
    const signedIn = await loginDesktop({
      apiBaseUrl: API_BASE_URL,
      email: values.email,
      password: values.password,
      rememberDevice: values.rememberDevice,
    });
    setSession(signedIn);
    setStatus(await getDesktopStatus());
    setAppState("WORKSPACE");
  }, []);

  // Sign-outs started so far. The lock screen's "Sign out instead" does not
  // wait for a password check under way, and that check's answer must not
  // reopen the workspace of a user who signed out meanwhile.
  const signOutsStarted = useRef(0);

  const handleUnlock = useCallback(async (password: string) => {
    const signOutsBefore = signOutsStarted.current;
    const unlocked = await unlockDesktop(password);
    if (signOutsStarted.current !== signOutsBefore) return;
    setSession(unlocked);
    setAppState("WORKSPACE");
  }, []);

  const signOut = useCallback(async () => {
    signOutsStarted.current += 1;
    setLoggingOut(true);
    try {
      await logoutDesktop(API_BASE_URL);
      setSession(null);
      setInitialError(null);
      setAppState("LOGIN");
    } finally {
      setLoggingOut(false);
    }
  }, []);

  const startSignOut = useCallback(() => {
    signOut().catch(ignore);
  }, [signOut]);

  if (appState === "RESTORING") {
    return <RestoringScreen theme={theme} onToggleTheme={onToggleTheme} />;
  }
  if (appState === "LOGIN" || session === null) {
    return (
      <SignInScreen
        deviceStatus={status}
        initialError={initialError}
        onLogin={handleLogin}
        theme={theme}
        onToggleTheme={onToggleTheme}
      />
    );
  }
  // What the signed-in user left unfinished (an unsent cart, a print that
  // failed after its screen closed) lives here, through locks and screen
  // changes; a sign-out, or another user, starts afresh.
  return (
    <PosOrderMemoryProvider key={session.user.id}>
      <PrintFailureNoticeProvider>
        {appState === "LOCKED" ? (
          <LockScreen
            email={session.user.email}
            onUnlock={handleUnlock}
            onSignOut={startSignOut}
            theme={theme}
            onToggleTheme={onToggleTheme}
          />
        ) : (
          <WorkspaceShell
            session={session}
            status={status}
            health={health}
            checkingCloud={checkingCloud}
            loggingOut={loggingOut}
            onCheckCloud={() => {
              checkCloudAndSync().catch(ignore);
            }}
            onLogout={startSignOut}
            onLock={() => setAppState("LOCKED")}
            onStatusRefresh={() => {
              getDesktopStatus().then(setStatus, ignore);
            }}
            theme={theme}
            onToggleTheme={onToggleTheme}
          />
        )}
      </PrintFailureNoticeProvider>
    </PosOrderMemoryProvider>
  );
}
