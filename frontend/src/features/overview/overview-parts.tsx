import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";
import { Badge } from "../../components/ui/Badge";
import { Skeleton } from "../../components/ui/Skeleton";
import { StatusTile, type StatusTileProps } from "../status/WorkstationStatusStrip";

/** The value of a figure whose data this account may not load, or that failed to load. */
export const NOT_AVAILABLE = "—";
export const NOT_AVAILABLE_DETAIL = "Not available";

export function Panel({ title, description, action, children }: { title: string; description: string; action?: ReactNode; children: ReactNode }) {
  return (
    <section aria-label={title} className="rounded-lg border bg-card p-4 text-card-foreground">
      <div className="mb-3 flex items-start justify-between gap-3">
        <div>
          <h2 className="text-sm font-semibold">{title}</h2>
          <p className="text-xs text-muted-foreground">{description}</p>
        </div>
        {action}
      </div>
      {children}
    </section>
  );
}

export function MetricCard(props: Omit<StatusTileProps, "metric">) {
  return <StatusTile {...props} metric />;
}

export function OutletButton({ icon: Icon, label, orders, disabled, onClick }: { icon: LucideIcon; label: string; orders: number | null; disabled: boolean; onClick: () => void }) {
  return (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      className="flex items-center justify-between gap-3 rounded-lg border p-4 text-left transition-colors outline-none hover:bg-muted focus-visible:ring-3 focus-visible:ring-ring/25 disabled:opacity-50"
    >
      <span className="flex items-center gap-3">
        <Icon className="size-5 text-muted-foreground" aria-hidden="true" />
        <span>
          <span className="block text-sm font-medium">{label}</span>
          <span className="block text-xs text-muted-foreground">{orders === null ? NOT_AVAILABLE_DETAIL : `${orders} active orders`}</span>
        </span>
      </span>
      <span className="text-2xl font-semibold tabular-nums">{orders ?? NOT_AVAILABLE}</span>
    </button>
  );
}

export function AttentionRow({
  icon: Icon,
  label,
  value,
  onClick,
  positive = false,
}: {
  icon: LucideIcon;
  label: string;
  /** null: not available to this overview. */
  value: number | null;
  onClick?: () => void;
  positive?: boolean;
}) {
  const content = (
    <>
      <Icon className="size-4 shrink-0 text-muted-foreground" aria-hidden="true" />
      <span className="min-w-0 flex-1 truncate text-left text-sm">{label}</span>
      <Badge variant={value === null ? "outline" : positive || value === 0 ? "success" : "warning"}>{value ?? NOT_AVAILABLE}</Badge>
    </>
  );
  if (onClick === undefined) return <div className="flex items-center gap-3 px-2 py-2">{content}</div>;
  return (
    <button type="button" onClick={onClick} className="flex w-full items-center gap-3 rounded-md px-2 py-2 outline-none hover:bg-muted focus-visible:ring-3 focus-visible:ring-ring/25">
      {content}
    </button>
  );
}

export function OverviewSkeleton() {
  return (
    <div role="status" aria-label="Loading hotel overview" className="flex flex-col gap-4">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-4">
        {[0, 1, 2, 3].map((index) => (
          <Skeleton key={index} className="h-24" />
        ))}
      </div>
      <div className="grid grid-cols-1 gap-4 xl:grid-cols-2">
        <Skeleton className="h-64" />
        <Skeleton className="h-64" />
      </div>
    </div>
  );
}
