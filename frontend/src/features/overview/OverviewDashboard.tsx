import type { DesktopSession } from "../../lib/session-commands";
import type { CloudHealth, DesktopStatus } from "../../lib/status-commands";
import type { WorkspaceScreen } from "../../lib/workspace-access";
import { OutboxPanel } from "../status/OutboxPanel";
import { WorkstationStatusStrip } from "../status/WorkstationStatusStrip";

export interface OverviewDashboardProps {
  checkingCloud: boolean;
  health: CloudHealth | null;
  onCheckCloud: () => void;
  onNavigate: (screen: WorkspaceScreen) => void;
  onStatusRefresh: () => void;
  session: DesktopSession;
  status: DesktopStatus | null;
}

/** The workspace's default screen: the outbox above the workstation status. */
export function OverviewDashboard({ health, onStatusRefresh, session, status }: OverviewDashboardProps) {
  return (
    <div className="flex flex-col gap-6">
      <OutboxPanel onChanged={onStatusRefresh} />
      <WorkstationStatusStrip health={health} status={status} email={session.user.email} />
    </div>
  );
}
