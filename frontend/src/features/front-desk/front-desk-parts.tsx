import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { Badge, type BadgeVariant } from "../../components/ui/Badge";
import { EmptyState } from "../../components/ui/EmptyState";
import { statusText } from "./front-desk-format";

const SUCCESS = new Set(["AVAILABLE", "IN_HOUSE", "INSPECTION"]);
const WARNING = new Set(["DIRTY", "CLEANING", "MAINTENANCE", "OUT_OF_ORDER"]);

export function statusVariant(status: string): BadgeVariant {
  return SUCCESS.has(status) ? "success" : WARNING.has(status) ? "warning" : "outline";
}

export function StatusBadge({ status }: { status: string }) {
  return <Badge variant={statusVariant(status)}>{statusText(status)}</Badge>;
}

export function KpiTile({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="rounded-lg border bg-card px-4 py-3 text-card-foreground">
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className="text-2xl font-semibold tabular-nums">{value}</p>
    </div>
  );
}

export interface QueueListProps {
  emptyTitle: string;
  icon: LucideIcon;
  label: string;
  children: ReactNode[];
}

export function QueueList({ emptyTitle, icon, label, children }: QueueListProps) {
  if (children.length === 0)
    return <EmptyState icon={icon} title={emptyTitle} description="Refresh after the next cloud update." />;
  return (
    <div role="list" aria-label={label} className="divide-y overflow-hidden rounded-lg border bg-card text-card-foreground">
      {children}
    </div>
  );
}

export interface QueueRowProps {
  name: string;
  number: string;
  meta: string;
  status: string;
  actions?: ReactNode;
}

export function QueueRow({ name, number, meta, status, actions }: QueueRowProps) {
  return (
    <article role="listitem" aria-label={`${name} ${number}`} className="flex flex-wrap items-center gap-3 border-l-4 border-l-primary px-4 py-3">
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium">{name}</p>
        <p className="truncate text-xs text-muted-foreground" title={`${number} · ${meta}`}>
          {number} · {meta}
        </p>
      </div>
      <StatusBadge status={status} />
      {actions !== undefined && <div className="flex items-center gap-2">{actions}</div>}
    </article>
  );
}
