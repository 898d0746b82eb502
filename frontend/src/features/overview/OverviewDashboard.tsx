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
} from "lucide-react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import type { DesktopSession } from "../../lib/session-commands";
import type { CloudHealth, DesktopStatus } from "../../lib/status-commands";
import { canShowScreen, hasPermission, type WorkspaceScreen } from "../../lib/workspace-access";
import { OutboxPanel } from "../status/OutboxPanel";
import { WorkstationStatusStrip } from "../status/WorkstationStatusStrip";
import { dataSourceLabel, formatPropertyLongDate, greetingForHour } from "./dashboard-figures";
import { AttentionRow, MetricCard, NOT_AVAILABLE, NOT_AVAILABLE_DETAIL, OutletButton, OverviewSkeleton, Panel } from "./overview-parts";
import { outboxRevision, useOverviewDashboard } from "./overview-state";

export interface OverviewDashboardProps {
  checkingCloud: boolean;
  health: CloudHealth | null;
  onCheckCloud: () => void;
  onNavigate: (screen: WorkspaceScreen) => void;
  onStatusRefresh: () => void;
  session: DesktopSession;
  status: DesktopStatus | null;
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
  const { sections, loading, notice, timeZone, figures, refresh } = useOverviewDashboard({
    session,
    status,
    health,
    onCheckCloud,
    onStatusRefresh,
  });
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
