import {
  ArrowRight,
  BedDouble,
  Boxes,
  CalendarCheck,
  CheckCircle2,
  ClipboardCheck,
  Cloud,
  CloudOff,
  ConciergeBell,
  DoorOpen,
  GlassWater,
  Percent,
  RefreshCw,
  TriangleAlert,
  UtensilsCrossed,
  Wrench,
  type LucideIcon,
} from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { Skeleton } from "../../components/ui/Skeleton";
import { API_BASE_URL } from "../../lib/api-base-url";
import type { DesktopSession } from "../../lib/session-commands";
import type { CloudHealth, DesktopStatus } from "../../lib/status-commands";
import { canShowScreen, hasPermission, type WorkspaceScreen } from "../../lib/workspace-access";
import { loadOperationalSnapshot } from "../operations/operations-commands";
import { OutboxPanel } from "../status/OutboxPanel";
import { StatusTile, WorkstationStatusStrip, type StatusTileProps } from "../status/WorkstationStatusStrip";
import {
  dashboardErrorText,
  dataSourceLabel,
  formatPropertyLongDate,
  frontDeskListsOf,
  greetingForHour,
  knownTimeZone,
  sectionFigures,
  withWorkstationState,
  type DashboardSections,
} from "./dashboard-figures";
import { loadPosBootstrap } from "../pos/pos-commands";

export interface OverviewDashboardProps {
  checkingCloud: boolean;
  health: CloudHealth | null;
  onCheckCloud: () => void;
  onNavigate: (screen: WorkspaceScreen) => void;
  onStatusRefresh: () => void;
  session: DesktopSession;
  status: DesktopStatus | null;
}

/** The value of a figure whose data this account may not load, or that failed to load. */
export const NOT_AVAILABLE = "—";
export const NOT_AVAILABLE_DETAIL = "Not available";

export const PARTIAL_DASHBOARD_NOTICE =
  "Some dashboard sections are unavailable. Open the affected workspace online once to refresh its saved copy.";

type SectionKey = keyof DashboardSections;

/** The sections this session may see, each with its loader. */
export function permittedSections(session: DesktopSession): Array<[SectionKey, () => Promise<unknown>]> {
  const sections: Array<[SectionKey, () => Promise<unknown>]> = [];
  if (canShowScreen(session, "FRONT_DESK")) sections.push(["frontDesk", () => loadOperationalSnapshot(API_BASE_URL, "FRONT_DESK")]);
  if (hasPermission(session, "inventory.view")) sections.push(["inventory", () => loadOperationalSnapshot(API_BASE_URL, "INVENTORY")]);
  if (hasPermission(session, "staff.view")) sections.push(["attendance", () => loadOperationalSnapshot(API_BASE_URL, "ATTENDANCE")]);
  if (canShowScreen(session, "RESTAURANT")) sections.push(["restaurant", () => loadPosBootstrap(API_BASE_URL, "RESTAURANT")]);
  if (canShowScreen(session, "BAR")) sections.push(["bar", () => loadPosBootstrap(API_BASE_URL, "BAR")]);
  return sections;
}

/** What the status says of the outbox: when it changes, a sync run or a screen changed the outbox. */
function outboxRevision(status: DesktopStatus | null): string {
  if (status === null) return "";
  return [status.pendingOperations, status.conflicts, status.awaitingOtherUsers, status.lastSuccessfulSyncAt ?? ""].join("|");
}

export function OverviewDashboard({
  checkingCloud,
  health,
  onCheckCloud,
  onNavigate,
  onStatusRefresh,
  session,
  status,
}: OverviewDashboardProps) {
  const [sections, setSections] = useState<DashboardSections>({});
  const [loading, setLoading] = useState(true);
  const [notice, setNotice] = useState<string | null>(null);
  const runCounter = useRef(0);
  // A zone this workstation does not know by name is replaced by its own, and the screen says so.
  const timeZone = useMemo(() => knownTimeZone(session.property.timezone), [session.property.timezone]);
  const permittedKey = permittedSections(session)
    .map(([key]) => key)
    .join(",");

  const loadDashboard = useCallback(async () => {
    const run = ++runCounter.current;
    setLoading(true);
    setNotice(null);
    const loaders = permittedSections(session);
    const loaded: DashboardSections = {};
    const errors: string[] = [];
    await Promise.all(
      loaders.map(([key, load]) =>
        load().then(
          (value) => {
            (loaded as Record<SectionKey, unknown>)[key] = value;
          },
          (failure: unknown) => {
            errors.push(dashboardErrorText(failure));
          },
        ),
      ),
    );
    if (run !== runCounter.current) return;
    setSections(loaded);
    const [firstError] = errors;
    if (firstError !== undefined) setNotice(Object.keys(loaded).length > 0 ? PARTIAL_DASHBOARD_NOTICE : firstError);
    setLoading(false);
    // The session object changes identity with every root refresh; the permitted set is what matters.
  }, [permittedKey]);

  useEffect(() => {
    const timer = window.setTimeout(() => void loadDashboard(), 0);
    return () => {
      window.clearTimeout(timer);
      runCounter.current += 1;
    };
  }, [loadDashboard]);

  async function refresh() {
    onCheckCloud();
    await loadDashboard();
    onStatusRefresh();
  }

  const permissions = session.permissions;
  // The sections' figures are worked out once per load, not again at every status refresh.
  const loadedFigures = useMemo(
    () => sectionFigures(sections, timeZone, new Date(), frontDeskListsOf(permissions)),
    [sections, timeZone, permissions],
  );
  const figures = useMemo(() => withWorkstationState(loadedFigures, status, health), [loadedFigures, status, health]);
  const { available } = figures;
  const shown = (known: boolean, value: number) => (known ? String(value) : NOT_AVAILABLE);
  const frontDeskAllowed = canShowScreen(session, "FRONT_DESK");
  const restaurantAllowed = canShowScreen(session, "RESTAURANT");
  const barAllowed = canShowScreen(session, "BAR");
  const showSkeleton =
    loading && sections.frontDesk === undefined && sections.inventory === undefined && sections.attendance === undefined;
  const firstName = session.user.firstName.trim() === "" ? "team" : session.user.firstName;
  const share = (count: number | null) =>
    count === null || !available.rooms || figures.rooms.length === 0 ? "—" : `${Math.round((count / figures.rooms.length) * 100)}%`;
  // Occupied rooms come from the stays; every other group from the rooms.
  const groupCount = (label: string, count: number) => ((label === "Occupied" ? available.stays : available.rooms) ? count : null);
  const busy = loading || checkingCloud;

  return (
    <div className="flex flex-col gap-6">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="min-w-0">
          <div className="flex flex-wrap items-center gap-2">
            <p className="min-w-0 text-xs font-medium tracking-widest wrap-anywhere text-muted-foreground uppercase">
              {session.property.name}
            </p>
            {figures.online ? (
              <Badge variant="success">
                <Cloud className="size-3.5" aria-hidden="true" />
                Online
              </Badge>
            ) : (
              <Badge variant="warning">
                <CloudOff className="size-3.5" aria-hidden="true" />
                Working offline
              </Badge>
            )}
            <Badge variant="outline">{dataSourceLabel(sections, loading)}</Badge>
          </div>
          <h1 className="mt-1 text-2xl font-semibold tracking-tight wrap-anywhere">
            {greetingForHour(timeZone)}, <bdi>{firstName}</bdi>
          </h1>
          <p className="text-sm text-muted-foreground">
            {formatPropertyLongDate(timeZone)} · Here is today’s hotel position.
          </p>
          {timeZone === undefined && (
            <p className="text-xs text-muted-foreground wrap-anywhere">
              The hotel’s time zone “<bdi>{session.property.timezone}</bdi>” is unknown to this workstation; days and times here use
              the workstation’s own.
            </p>
          )}
        </div>
        <div className="flex items-center gap-2">
          {frontDeskAllowed && (
            <Button variant="outline" onClick={() => onNavigate("FRONT_DESK")}>
              <ConciergeBell aria-hidden="true" />
              Open front desk
            </Button>
          )}
          <Button disabled={busy} onClick={() => void refresh()}>
            <RefreshCw className={busy ? "animate-spin motion-reduce:animate-none" : undefined} aria-hidden="true" />
            {busy ? "Refreshing…" : "Refresh overview"}
          </Button>
        </div>
      </div>
      {notice !== null && (
        <p role="status" aria-live="polite" className="flex items-start gap-2 rounded-md border border-warning/30 bg-warning/10 px-3 py-2 text-sm text-warning">
          <TriangleAlert className="mt-0.5 size-4 shrink-0" aria-hidden="true" />
          {notice}
        </p>
      )}
      {showSkeleton ? (
        <OverviewSkeleton />
      ) : (
        <>
          <section aria-label="Today at a glance" className="grid grid-cols-1 gap-3 sm:grid-cols-2 xl:grid-cols-4">
            <MetricCard
              icon={Percent}
              label="Occupancy"
              value={available.rooms && available.stays ? `${figures.occupancy}%` : NOT_AVAILABLE}
              detail={
                available.stays
                  ? `${figures.inHouse.length} in-house ${figures.inHouse.length === 1 ? "stay" : "stays"}`
                  : NOT_AVAILABLE_DETAIL
              }
            />
            <MetricCard
              icon={CalendarCheck}
              label="Arrivals"
              value={shown(available.reservations, figures.arrivals.length)}
              detail={available.reservations ? "Expected at the front desk today" : NOT_AVAILABLE_DETAIL}
            />
            <MetricCard
              icon={DoorOpen}
              label="Departures"
              value={shown(available.stays, figures.departures.length)}
              detail={available.stays ? "Guests due to check out today" : NOT_AVAILABLE_DETAIL}
            />
            <MetricCard
              icon={BedDouble}
              label="Rooms ready"
              value={shown(available.rooms, figures.roomGroups[0]?.count ?? 0)}
              detail={available.rooms ? `${figures.rooms.length} rooms in the property snapshot` : NOT_AVAILABLE_DETAIL}
            />
          </section>
          <div className="grid grid-cols-1 gap-4 xl:grid-cols-[2fr_1fr]">
            <Panel
              title="Today’s front desk queue"
              description="Arrivals and departures that need reception attention."
              action={
                frontDeskAllowed ? (
                  <Button variant="ghost" size="sm" onClick={() => onNavigate("FRONT_DESK")}>
                    View all
                    <ArrowRight aria-hidden="true" />
                  </Button>
                ) : undefined
              }
            >
              {!available.reservations && !available.stays ? (
                <div className="flex flex-col items-center gap-1 py-8 text-center">
                  <p className="text-sm font-medium">Arrivals and departures are not available</p>
                  <p className="text-xs text-muted-foreground">This overview has no reservations or stays to show.</p>
                </div>
              ) : figures.queue.length === 0 ? (
                <div className="flex flex-col items-center gap-1 py-8 text-center">
                  <CheckCircle2 className="size-5 text-success" aria-hidden="true" />
                  <p className="text-sm font-medium">No front desk queue for today</p>
                  <p className="text-xs text-muted-foreground">New reservations will appear here after the next refresh.</p>
                </div>
              ) : (
                <ul className="flex flex-col gap-2">
                  {figures.queue.map((entry) => (
                    <li
                      key={entry.key}
                      className={`flex items-center justify-between gap-3 rounded-md border border-l-4 px-3 py-2 ${entry.kind === "Arrival" ? "border-l-success" : "border-l-warning"}`}
                    >
                      <div className="min-w-0">
                        <p className="truncate text-sm font-medium">
                          <bdi>{entry.guest}</bdi>
                        </p>
                        <p className="truncate text-xs text-muted-foreground">{entry.meta}</p>
                      </div>
                      <Badge variant={entry.kind === "Arrival" ? "success" : "warning"}>{entry.kind}</Badge>
                    </li>
                  ))}
                </ul>
              )}
            </Panel>
            <Panel
              title="Room position"
              description={`Current state from ${sections.frontDesk?.source === "CACHE" ? "the saved snapshot" : "Front Desk"}.`}
            >
              <ul className="flex flex-col divide-y">
                {figures.roomGroups.map((group) => {
                  const count = groupCount(group.label, group.count);
                  return (
                    <li key={group.label} className="flex items-center justify-between gap-3 py-2 text-sm">
                      <span>{group.label}</span>
                      <span className="flex items-center gap-2">
                        <span className="font-medium tabular-nums">{count ?? NOT_AVAILABLE}</span>
                        <Badge variant={count === null ? "outline" : group.variant}>{share(count)}</Badge>
                      </span>
                    </li>
                  );
                })}
              </ul>
            </Panel>
            <Panel
              title="Outlet activity"
              description="Active orders still moving through service."
              action={
                restaurantAllowed || barAllowed ? (
                  <Button variant="ghost" size="sm" onClick={() => onNavigate(restaurantAllowed ? "RESTAURANT" : "BAR")}>
                    Open POS
                    <ArrowRight aria-hidden="true" />
                  </Button>
                ) : undefined
              }
            >
              <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
                <OutletButton icon={UtensilsCrossed} label="Restaurant" orders={available.restaurant ? figures.restaurantOrders : null} disabled={!restaurantAllowed} onClick={() => onNavigate("RESTAURANT")} />
                <OutletButton icon={GlassWater} label="Bar" orders={available.bar ? figures.barOrders : null} disabled={!barAllowed} onClick={() => onNavigate("BAR")} />
              </div>
            </Panel>
            <Panel title="Needs attention" description="Exceptions across this workstation.">
              <div className="flex flex-col gap-1">
                <AttentionRow
                  icon={Wrench}
                  label="Rooms needing service"
                  value={available.rooms ? (figures.roomGroups[3]?.count ?? 0) : null}
                  onClick={frontDeskAllowed ? () => onNavigate("FRONT_DESK") : undefined}
                />
                <AttentionRow
                  icon={Boxes}
                  label="Low-stock products"
                  value={available.inventory ? figures.lowStock : null}
                  onClick={hasPermission(session, "inventory.view") ? () => onNavigate("INVENTORY") : undefined}
                />
                <AttentionRow
                  icon={ClipboardCheck}
                  label="Attendance recorded today"
                  value={available.attendance ? figures.attendanceToday : null}
                  positive
                  onClick={hasPermission(session, "staff.view") ? () => onNavigate("ATTENDANCE") : undefined}
                />
                <AttentionRow icon={TriangleAlert} label="Sync conflicts" value={figures.conflicts} />
              </div>
            </Panel>
          </div>
        </>
      )}
      <OutboxPanel
        onChanged={onStatusRefresh}
        awaitingOtherUsers={status?.awaitingOtherUsers ?? 0}
        revision={outboxRevision(status)}
      />
      <WorkstationStatusStrip health={health} status={status} email={session.user.email} />
    </div>
  );
}

function Panel({ title, description, action, children }: { title: string; description: string; action?: React.ReactNode; children: React.ReactNode }) {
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

function OutletButton({ icon: Icon, label, orders, disabled, onClick }: { icon: LucideIcon; label: string; orders: number | null; disabled: boolean; onClick: () => void }) {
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
