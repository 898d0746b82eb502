import type { BadgeVariant } from "../../components/ui/Badge";
import { REPLY_INVALID_CODE } from "../../lib/define-command";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import type { CloudHealth, DesktopStatus } from "../../lib/status-commands";
import { zonedDayKey } from "../operations/calendar-days";
import type { AreaSnapshot } from "../operations/operations-commands";
import type { Reservation, Room, Stay } from "../operations/operations-schemas";
import { isolate } from "../../lib/bidi";
import type { PosBootstrapEnvelope } from "../pos/pos-commands";

export interface DashboardSections {
  frontDesk?: AreaSnapshot<"FRONT_DESK">;
  inventory?: AreaSnapshot<"INVENTORY">;
  attendance?: AreaSnapshot<"ATTENDANCE">;
  restaurant?: PosBootstrapEnvelope;
  bar?: PosBootstrapEnvelope;
}

/**
 * The hotel's time zone when this workstation knows it by that name, else
 * undefined: days and times then follow the workstation's own zone (a
 * property set to "WAT", say, which is no IANA name).
 */
export function knownTimeZone(timeZone: string): string | undefined {
  try {
    new Intl.DateTimeFormat("en-US", { timeZone });
    return timeZone;
  } catch {
    return undefined;
  }
}

/** The calendar day of an instant in the hotel's zone (undefined: the workstation's); a date-only text is its own day. */
export function propertyDayKey(value: Date | string, timeZone: string | undefined): string {
  return zonedDayKey(value, timeZone);
}

export function formatPropertyLongDate(timeZone: string | undefined, now: Date = new Date()): string {
  return new Intl.DateTimeFormat(undefined, {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
    timeZone,
  }).format(now);
}

export function greetingForHour(timeZone: string | undefined, now: Date = new Date()): string {
  const hour = Number(
    new Intl.DateTimeFormat("en-GB", { hour: "2-digit", hourCycle: "h23", timeZone }).format(now),
  );
  if (hour < 12) return "Good morning";
  if (hour < 17) return "Good afternoon";
  return "Good evening";
}

/**
 * Where the figures come from. Once loading has ended with nothing loaded
 * (no section this account may load, or every one failed) it says so rather
 * than "Loading data" for good.
 */
export function dataSourceLabel(sections: DashboardSections, loading = true): string {
  const loaded = Object.values(sections).filter((section) => section !== undefined);
  if (loaded.length === 0) return loading ? "Loading data" : "No data loaded";
  return loaded.some((section) => section.source === "CACHE") ? "Saved local data" : "Live cloud data";
}

export const DASHBOARD_FALLBACK_ERROR = "Dashboard data could not be loaded.";

/**
 * A page-side error (a data mismatch) explains itself; a command's own
 * failure gets the fixed sentence, as the notice is about the page as a whole.
 */
export function dashboardErrorText(error: unknown): string {
  if (error instanceof DesktopAuthError) return error.code === REPLY_INVALID_CODE ? error.message : DASHBOARD_FALLBACK_ERROR;
  if (error instanceof Error && error.message !== "") return error.message;
  return DASHBOARD_FALLBACK_ERROR;
}

export interface RoomGroup {
  label: string;
  variant: BadgeVariant;
  count: number;
}

export interface QueueEntry {
  key: string;
  guest: string;
  kind: "Arrival" | "Departure";
  meta: string;
}

/** Which front-desk lists the account may read; a list it may not read is not empty, only unknown. */
export interface FrontDeskLists {
  rooms: boolean;
  reservations: boolean;
  stays: boolean;
}

export const ALL_FRONT_DESK_LISTS: FrontDeskLists = { rooms: true, reservations: true, stays: true };

export function frontDeskListsOf(permissions: readonly string[]): FrontDeskLists {
  return {
    rooms: permissions.includes("rooms.view"),
    reservations: permissions.includes("reservations.view"),
    stays: permissions.includes("stays.view"),
  };
}

/**
 * Which figures rest on data that was loaded. A figure whose list or section
 * is missing (not permitted, or it failed to load) is shown as not available,
 * never as 0.
 */
export interface FigureAvailability {
  rooms: boolean;
  reservations: boolean;
  stays: boolean;
  inventory: boolean;
  attendance: boolean;
  restaurant: boolean;
  bar: boolean;
}

export interface DashboardFigures {
  rooms: Room[];
  inHouse: Stay[];
  occupiedRooms: number;
  arrivals: Reservation[];
  departures: Stay[];
  roomGroups: RoomGroup[];
  occupancy: number;
  attendanceToday: number;
  restaurantOrders: number;
  barOrders: number;
  lowStock: number;
  conflicts: number;
  online: boolean;
  queue: QueueEntry[];
  available: FigureAvailability;
}

/** What the workstation's own state adds to the figures of the sections. */
type WorkstationFigures = "conflicts" | "online";
export type SectionFigures = Omit<DashboardFigures, WorkstationFigures>;

export function dashboardFigures(
  sections: DashboardSections,
  timeZone: string | undefined,
  status: DesktopStatus | null,
  health: CloudHealth | null,
  now: Date = new Date(),
  lists: FrontDeskLists = ALL_FRONT_DESK_LISTS,
): DashboardFigures {
  return withWorkstationState(sectionFigures(sections, timeZone, now, lists), status, health);
}

export function withWorkstationState(
  figures: SectionFigures,
  status: DesktopStatus | null,
  health: CloudHealth | null,
): DashboardFigures {
  return { ...figures, conflicts: status?.conflicts ?? 0, online: health?.state === "AVAILABLE" };
}

/**
 * The figures drawn from the loaded sections alone. A large hotel's thousands
 * of stays share few departure instants, so each instant's day is worked out
 * once.
 */
export function sectionFigures(
  sections: DashboardSections,
  timeZone: string | undefined,
  now: Date = new Date(),
  lists: FrontDeskLists = ALL_FRONT_DESK_LISTS,
): SectionFigures {
  const frontDeskLoaded = sections.frontDesk !== undefined;
  const available: FigureAvailability = {
    rooms: frontDeskLoaded && lists.rooms,
    reservations: frontDeskLoaded && lists.reservations,
    stays: frontDeskLoaded && lists.stays,
    inventory: sections.inventory !== undefined,
    attendance: sections.attendance !== undefined,
    restaurant: sections.restaurant !== undefined,
    bar: sections.bar !== undefined,
  };
  const today = propertyDayKey(now, timeZone);
  const days = new Map<string, string>();
  const dayOf = (text: string) => {
    let day = days.get(text);
    if (day === undefined) {
      day = propertyDayKey(text, timeZone);
      days.set(text, day);
    }
    return day;
  };
  const rooms = sections.frontDesk?.data.rooms ?? [];
  const reservations = sections.frontDesk?.data.reservations ?? [];
  const stays = sections.frontDesk?.data.stays ?? [];
  const inHouse = stays.filter((stay) => stay.status === "IN_HOUSE");
  const occupiedIds = new Set(inHouse.map((stay) => stay.room.id));
  const arrivals = reservations.filter(
    (r) => ["CONFIRMED", "PENDING", "HOLD"].includes(r.status) && dayOf(r.arrivalDate) === today,
  );
  const departures = inHouse.filter((stay) => dayOf(stay.scheduledDeparture) === today);
  const byStatus = (...statuses: string[]) => rooms.filter((room) => statuses.includes(room.currentStatus)).length;
  const roomGroups: RoomGroup[] = [
    { label: "Ready", variant: "success", count: byStatus("AVAILABLE") },
    { label: "Occupied", variant: "default", count: occupiedIds.size },
    { label: "Reserved", variant: "outline", count: byStatus("RESERVED") },
    { label: "Needs service", variant: "warning", count: byStatus("DIRTY", "CLEANING", "INSPECTION") },
    { label: "Unavailable", variant: "destructive", count: byStatus("MAINTENANCE", "OUT_OF_ORDER") },
  ];
  const queue: QueueEntry[] = [
    ...arrivals.map((r): QueueEntry => {
      const first = r.rooms[0];
      return {
        key: `arrival-${r.id}`,
        guest: `${r.primaryGuest.firstName} ${r.primaryGuest.lastName}`,
        kind: "Arrival",
        meta: `${isolate(r.confirmationCode)} · Room ${first === undefined ? "unassigned" : isolate(first.room.number)}`,
      };
    }),
    ...departures.map(
      (stay): QueueEntry => ({
        key: `departure-${stay.id}`,
        guest: `${stay.primaryGuest.firstName} ${stay.primaryGuest.lastName}`,
        kind: "Departure",
        meta: `${isolate(stay.stayNumber)} · Room ${isolate(stay.room.number)}`,
      }),
    ),
  ].slice(0, 6);
  const attendance = sections.attendance?.data.bootstrap.attendance ?? [];
  return {
    rooms,
    inHouse,
    occupiedRooms: occupiedIds.size,
    arrivals,
    departures,
    roomGroups,
    occupancy: rooms.length === 0 ? 0 : Math.round((occupiedIds.size / rooms.length) * 100),
    attendanceToday: attendance.filter((record) => dayOf(record.workDate) === today).length,
    restaurantOrders: sections.restaurant?.data.orders.length ?? 0,
    barOrders: sections.bar?.data.orders.length ?? 0,
    lowStock: sections.inventory?.data.bootstrap.lowStock ?? 0,
    queue,
    available,
  };
}
