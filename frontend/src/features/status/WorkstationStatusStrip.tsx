import { CircleCheck, Cloud, CloudOff, Database, RefreshCw, type LucideIcon } from "lucide-react";
import type { CloudHealth, DesktopStatus } from "../../lib/status-commands";
import { formatLastSync } from "../../lib/status-format";

export interface StatusTileProps {
  icon: LucideIcon;
  label: string;
  value: string;
  detail: string;
  // A headline figure (the overview's occupancy, arrivals...): large value,
  // accented edge.
  metric?: boolean;
}

export function StatusTile({ icon: Icon, label, value, detail, metric = false }: StatusTileProps) {
  return (
    <div
      className={
        metric
          ? "flex items-center gap-3 rounded-lg border border-l-4 border-l-primary bg-card p-4 text-card-foreground"
          : "flex min-w-0 items-center gap-3 rounded-lg border bg-card p-4 text-card-foreground"
      }
    >
      <div className="flex size-9 shrink-0 items-center justify-center rounded-md bg-muted text-muted-foreground">
        <Icon className="size-4" aria-hidden="true" />
      </div>
      <div className="min-w-0">
        <p className="text-xs text-muted-foreground">{label}</p>
        <p className={metric ? "text-2xl font-semibold tabular-nums" : "text-sm font-medium"}>{value}</p>
        <p className="truncate text-xs text-muted-foreground" title={detail}>
          {detail}
        </p>
      </div>
    </div>
  );
}

export interface WorkstationStatusStripProps {
  health: CloudHealth | null;
  status: DesktopStatus | null;
  email: string;
}

export function WorkstationStatusStrip({ health, status, email }: WorkstationStatusStripProps) {
  const available = health?.state === "AVAILABLE";
  const pending = status?.pendingOperations ?? 0;
  const conflicts = status?.conflicts ?? 0;

  return (
    <section aria-label="Workstation status" className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-4">
      <StatusTile
        icon={available ? Cloud : CloudOff}
        label="Cloud connection"
        value={available ? "Available" : "Offline"}
        detail={health ? `${health.latencyMs} ms` : "Checking secure API"}
      />
      <StatusTile
        icon={Database}
        label="Local database"
        value={`Schema v${status ? status.schemaVersion : "—"}`}
        detail={status ? status.storageProtection : "Protected local storage"}
      />
      <StatusTile
        icon={RefreshCw}
        label="Sync queue"
        value={pending > 0 ? `${pending} waiting` : "Clear"}
        detail={
          conflicts > 0
            ? `${conflicts} need review`
            : formatLastSync(status?.lastSuccessfulSyncAt ?? null)
        }
      />
      <StatusTile icon={CircleCheck} label="Workstation" value="Approved" detail={email} />
    </section>
  );
}
