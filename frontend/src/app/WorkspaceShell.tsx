import { LayoutGrid, LockKeyhole, LogOut } from "lucide-react";
import { useState } from "react";
import { AppHeader } from "../components/ui/AppHeader";
import { Button } from "../components/ui/Button";
import { PrintFailureNotices } from "../features/printing";
import type { DesktopSession } from "../lib/session-commands";
import type { CloudHealth, DesktopStatus } from "../lib/status-commands";
import type { Theme } from "../lib/theme";
import { screenDisplayName, visibleScreens, type WorkspaceScreen } from "../lib/workspace-access";
import { ScreenErrorBoundary } from "./ScreenErrorBoundary";
import {
  BUILT_WORKSPACE_SCREENS,
  WORKSPACE_NAVIGATION,
  type WorkspaceScreenRegistry,
} from "./workspace-screens";

export interface WorkspaceShellProps {
  session: DesktopSession;
  status: DesktopStatus | null;
  health: CloudHealth | null;
  checkingCloud: boolean;
  loggingOut: boolean;
  onCheckCloud: () => void;
  onLogout: () => void;
  onLock: () => void;
  onStatusRefresh: () => void;
  theme: Theme;
  onToggleTheme: () => void;
  /** The screens available in this build; replaceable so the frame can be exercised alone. */
  screens?: WorkspaceScreenRegistry;
}

/** Screens the user may open and this build carries, in navigation order. */
export function availableScreens(
  session: DesktopSession,
  screens: WorkspaceScreenRegistry,
): WorkspaceScreen[] {
  return visibleScreens(session).filter((screen) => screens[screen] !== undefined);
}

export function WorkspaceShell({
  session,
  status,
  health,
  checkingCloud,
  loggingOut,
  onCheckCloud,
  onLogout,
  onLock,
  onStatusRefresh,
  theme,
  onToggleTheme,
  screens = BUILT_WORKSPACE_SCREENS,
}: WorkspaceShellProps) {
  const [selected, setSelected] = useState<WorkspaceScreen>("OVERVIEW");
  const available = availableScreens(session, screens);
  const current = available.includes(selected) ? selected : available[0];
  const render = current === undefined ? undefined : screens[current];
  const signOutLabel = loggingOut ? "Signing out…" : "Sign out";

  return (
    <div className="min-h-screen bg-background text-foreground">
      <AppHeader
        theme={theme}
        onToggleTheme={onToggleTheme}
        actions={
          <>
            <Button variant="ghost" size="sm" aria-label="Lock" onClick={onLock}>
              <LockKeyhole aria-hidden="true" />
              <span className="hidden sm:inline">Lock</span>
            </Button>
            <Button
              variant="ghost"
              size="sm"
              aria-label={signOutLabel}
              disabled={loggingOut}
              onClick={onLogout}
            >
              <LogOut aria-hidden="true" />
              <span className="hidden sm:inline">{signOutLabel}</span>
            </Button>
          </>
        }
      />
      <main id="main-content" className="mx-auto w-full max-w-[1500px] p-5 sm:px-8">
        {/* One row that scrolls sideways when the window is too narrow for it.
            The web view's scroll bar takes pointer presses well above its
            drawn line: the padding keeps it off the buttons. */}
        {available.length > 0 && (
          <nav aria-label="Desktop operations" className="mb-4 flex flex-nowrap gap-2 overflow-x-auto pb-4">
            {available.map((screen) => {
              const { label, icon: Icon } = WORKSPACE_NAVIGATION[screen];
              return (
                <Button
                  key={screen}
                  size="sm"
                  variant={screen === current ? "default" : "outline"}
                  aria-current={screen === current ? "page" : undefined}
                  onClick={() => setSelected(screen)}
                >
                  <Icon aria-hidden="true" />
                  {label}
                </Button>
              );
            })}
          </nav>
        )}
        <PrintFailureNotices />
        {current !== undefined && render !== undefined ? (
          <ScreenErrorBoundary key={current} name={screenDisplayName(current)}>
            {render({
              screen: current,
              session,
              status,
              health,
              checkingCloud,
              onCheckCloud,
              onStatusRefresh,
              onNavigate: setSelected,
            })}
          </ScreenErrorBoundary>
        ) : (
          <EmptyWorkspace />
        )}
      </main>
    </div>
  );
}

function EmptyWorkspace() {
  return (
    <section className="flex min-h-72 flex-col items-center justify-center gap-2 rounded-lg border bg-card p-8 text-center text-card-foreground">
      <LayoutGrid className="size-5 text-muted-foreground" aria-hidden="true" />
      <h2 className="text-sm font-medium">Your workspace is ready</h2>
      <p className="max-w-md text-xs text-muted-foreground">
        No work screens are available on this workstation yet.
      </p>
    </section>
  );
}
