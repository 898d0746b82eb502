import type { LucideIcon } from "lucide-react";
import { useWindowVirtualizer } from "@tanstack/react-virtual";
import { Fragment, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { Badge, type BadgeVariant } from "../../components/ui/Badge";
import { EmptyState } from "../../components/ui/EmptyState";
import { isolatedTextOf } from "../../lib/bidi";
import { statusText } from "./front-desk-format";
import { virtualPadding } from "../../lib/virtual-padding";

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
  /** How many rows the list holds. */
  count: number;
  /** A stable key per row, so rows keep their state while the list scrolls. */
  rowKey: (index: number) => string;
  /** One row (a `QueueRow`), given the placement props it must pass on. */
  renderRow: (index: number, placement: QueueRowPlacement) => ReactNode;
}

/** What the list needs on a row's element to place and measure it. */
export interface QueueRowPlacement {
  rowRef: (element: Element | null) => void;
  index: number;
}

// A row is one or two lines of text with small buttons; rows wrap on narrow
// windows, so each drawn row is measured.
const ESTIMATED_ROW_HEIGHT = 66;
const ROWS_BEYOND_VIEW = 6;

/**
 * The queue as one bordered list in the page's own scroll: only the rows near
 * the view are in the document, the rest are kept as padding above and below.
 */
export function QueueList({ emptyTitle, icon, label, count, rowKey, renderRow }: QueueListProps) {
  if (count === 0) return <EmptyState icon={icon} title={emptyTitle} description="Refresh after the next cloud update." />;
  return <VirtualQueue label={label} count={count} rowKey={rowKey} renderRow={renderRow} />;
}

function VirtualQueue({ label, count, rowKey, renderRow }: Omit<QueueListProps, "emptyTitle" | "icon">) {
  const listRef = useRef<HTMLDivElement>(null);
  const [listTop, setListTop] = useState(0);
  // Where the list starts in the page; banners and notices above it move it.
  // Measured after every render on purpose (what moves it is not state of
  // this list); it sets state only when the position changed, so it settles.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const element = listRef.current;
    if (element === null) return;
    const top = element.getBoundingClientRect().top + window.scrollY;
    if (top !== listTop) setListTop(top);
  });
  const virtualizer = useWindowVirtualizer({
    count,
    estimateSize: () => ESTIMATED_ROW_HEIGHT,
    overscan: ROWS_BEYOND_VIEW,
    scrollMargin: listTop,
    getItemKey: rowKey,
    useFlushSync: false,
  });
  const rows = virtualizer.getVirtualItems();
  const { paddingTop, paddingBottom } = virtualPadding(virtualizer, listTop);
  return (
    <div
      ref={listRef}
      role="list"
      aria-label={label}
      className="divide-y overflow-hidden rounded-lg border bg-card text-card-foreground"
      style={{ paddingTop, paddingBottom }}
    >
      {rows.map((row) => (
        <Fragment key={row.key}>{renderRow(row.index, { rowRef: virtualizer.measureElement, index: row.index })}</Fragment>
      ))}
    </div>
  );
}

export interface QueueRowProps {
  name: string;
  number: string;
  /** The row's second line after the number; cloud texts in it sit in <bdi>. */
  meta: ReactNode;
  status: string;
  actions?: ReactNode;
  /** Given by `QueueList`. */
  placement?: QueueRowPlacement;
}

export function QueueRow({ name, number, meta, status, actions, placement }: QueueRowProps) {
  // The full line as a tooltip when it is cut, read from what was drawn.
  const showWhole = (event: React.PointerEvent<HTMLParagraphElement>) => {
    event.currentTarget.title = isolatedTextOf(event.currentTarget);
  };
  return (
    <article
      ref={placement?.rowRef}
      data-index={placement?.index}
      role="listitem"
      aria-label={`${name} ${number}`}
      className="flex flex-wrap items-center gap-3 border-l-4 border-l-primary px-4 py-3"
    >
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm font-medium">
          <bdi>{name}</bdi>
        </p>
        <p className="truncate text-xs text-muted-foreground" onPointerEnter={showWhole}>
          <bdi>{number}</bdi> · {meta}
        </p>
      </div>
      <StatusBadge status={status} />
      {actions !== undefined && <div className="flex items-center gap-2">{actions}</div>}
    </article>
  );
}
