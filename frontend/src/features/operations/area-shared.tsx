import type { ComponentProps, ReactNode } from "react";
import { Badge, type BadgeVariant } from "../../components/ui/Badge";
import { REPLY_INVALID_CODE } from "../../lib/define-command";
import { mergeClassNames } from "../../lib/merge-class-names";
import { localWallClockInUtc, parseDayOrInstant } from "./calendar-days";

export function matchesSearch(text: string, query: string): boolean {
  return text.toLowerCase().includes(query.toLowerCase());
}

function textMember(value: unknown, key: string): string | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const member = (value as Record<string, unknown>)[key];
  return typeof member === "string" ? member : undefined;
}

/**
 * A command's failure carries its code ("DESKTOP_PERMISSION_DENIED: This
 * account…"); a page-side error (a data mismatch) shows its message alone.
 */
export function operationsErrorText(error: unknown, fallback: string): string {
  const message = textMember(error, "message");
  const code = textMember(error, "code");
  // A reply of the wrong shape shows the validator's text alone.
  if (code === REPLY_INVALID_CODE && message !== undefined && message !== "") return message;
  if (message !== undefined && code !== undefined && message !== "") return `${code}: ${message}`;
  if (error instanceof Error) return error.message !== "" ? error.message : fallback;
  if (message !== undefined) return message;
  return fallback;
}

// Made once: a register formats a date per row.
let areaDateFormat: Intl.DateTimeFormat | undefined;
let clockTimeFormat: Intl.DateTimeFormat | undefined;

/** Day, short month and year in the user's locale; a date-only text shows its own day. */
export function formatAreaDate(text: string): string {
  const date = parseDayOrInstant(text);
  if (date === null) return text;
  areaDateFormat ??= new Intl.DateTimeFormat(undefined, { day: "numeric", month: "short", year: "numeric", timeZone: "UTC" });
  return areaDateFormat.format(localWallClockInUtc(date));
}

export function formatClockTime(text?: string | null): string {
  if (text === undefined || text === null || text === "") return "—";
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return text;
  clockTimeFormat ??= new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit", timeZone: "UTC" });
  return clockTimeFormat.format(localWallClockInUtc(date));
}

export function AreaKpiTile({ label, value }: { label: string; value: ReactNode }) {
  return (
    <div className="rounded-lg border bg-card p-4 text-card-foreground">
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className="mt-1 text-2xl font-semibold tabular-nums">{value}</p>
    </div>
  );
}

const SUCCESS_STATES = new Set(["AVAILABLE", "PRESENT", "IN_HOUSE", "GOOD", "IN_USE"]);
const WARNING_STATES = new Set(["DIRTY", "LATE", "LOW", "UNDER_REPAIR", "REPAIR"]);

export function statusLabel(value: string): string {
  return value
    .replaceAll("_", " ")
    .toLowerCase()
    .replace(/(^|\s)(\S)/g, (_match, space: string, letter: string) => space + letter.toUpperCase());
}

export function AreaStatusBadge({ value }: { value: string }) {
  const variant: BadgeVariant = SUCCESS_STATES.has(value)
    ? "success"
    : WARNING_STATES.has(value)
      ? "warning"
      : "outline";
  return <Badge variant={variant}>{statusLabel(value)}</Badge>;
}

export function DataTable({ children, label }: { children: ReactNode; label: string }) {
  return (
    <div className="overflow-hidden rounded-lg border bg-card">
      <div className="max-h-[max(16rem,calc(100vh-25rem))] min-h-64 overflow-auto">
        <table aria-label={label} className="w-full min-w-[760px] text-left text-sm">
          {children}
        </table>
      </div>
    </div>
  );
}

export function TableHeadCell({ className, ...props }: ComponentProps<"th">) {
  return (
    <th
      scope="col"
      className={mergeClassNames(
        "sticky top-0 z-10 bg-muted px-3 py-2 text-xs font-medium text-muted-foreground last:text-right",
        className,
      )}
      {...props}
    />
  );
}

export function TableCell({ className, ...props }: ComponentProps<"td">) {
  return <td className={mergeClassNames("border-b px-3 py-2 align-top last:text-right", className)} {...props} />;
}

/** The register's "nothing matches" row, spanning the table. */
export function EmptyTableRow({ columns, children }: { columns: number; children: ReactNode }) {
  return (
    <tr>
      <td colSpan={columns} className="px-3 py-10 text-center text-sm text-muted-foreground">
        {children}
      </td>
    </tr>
  );
}

/** A register's table: a heading per column, the rows, and `emptyText` in their place when no row matches. */
export function RegisterTable({
  label,
  headings,
  rowCount,
  emptyText,
  children,
}: {
  label: string;
  headings: readonly string[];
  rowCount: number;
  emptyText: string;
  children: ReactNode;
}) {
  return (
    <DataTable label={label}>
      <thead>
        <tr>
          {headings.map((heading) => (
            <TableHeadCell key={heading}>{heading}</TableHeadCell>
          ))}
        </tr>
      </thead>
      <tbody>
        {children}
        {rowCount === 0 && <EmptyTableRow columns={headings.length}>{emptyText}</EmptyTableRow>}
      </tbody>
    </DataTable>
  );
}
