import {
  BedDouble,
  CalendarDays,
  CalendarPlus,
  DoorOpen,
  ListChecks,
  LogIn,
  Printer,
  RefreshCw,
  UserCheck,
  type LucideIcon,
} from "lucide-react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { FRONT_DESK_TABS, type FrontDeskTab } from "./front-desk-activity";
import { fullName } from "./front-desk-format";
import { KpiTile } from "./front-desk-parts";
import type { LocalBooking } from "./pending-reservations";
import { isolatedList } from "./queue-rows";

const TAB_ICONS: Record<FrontDeskTab, LucideIcon> = {
  CALENDAR: CalendarDays,
  RESERVATIONS: ListChecks,
  ROOMS: BedDouble,
  ARRIVALS: LogIn,
  IN_HOUSE: UserCheck,
  DEPARTURES: DoorOpen,
};

export function OfflineNote() {
  return (
    <div role="note" className="flex items-start gap-2 rounded-md border border-warning/30 bg-warning/10 px-3 py-2 text-sm text-warning">
      <RefreshCw className="mt-0.5 size-4 shrink-0" aria-hidden="true" />
      <p>
        <strong>Offline operations.</strong> Rooms and guest queues reflect the last cloud snapshot. New reservation requests can be
        saved locally; check-in, checkout, room changes, and financial confirmations wait for a live connection.
      </p>
    </div>
  );
}

/** The booking saved during this visit, with its acknowledgement to print. */
export function BookingBanner({ booking, onPrint }: { booking: LocalBooking; onPrint: () => void }) {
  return (
    <div role="status" className="flex flex-wrap items-center gap-3 rounded-md border border-success/30 bg-success/10 px-4 py-3 text-success">
      <CalendarPlus className="size-5 shrink-0" aria-hidden="true" />
      <div className="min-w-0 flex-1">
        <p className="text-sm font-semibold">{booking.state === "SYNCED" ? "Reservation confirmed" : "Reservation saved on this workstation"}</p>
        <p className="text-sm">
          <bdi>{booking.reference}</bdi> · <bdi>{fullName(booking.guest)}</bdi> · Room {isolatedList(booking.roomNumbers)}
        </p>
      </div>
      <Button variant="outline" size="sm" onClick={onPrint}>
        <Printer aria-hidden="true" />
        Print acknowledgement
      </Button>
    </div>
  );
}

interface DeskFiguresProps {
  availableRooms: number;
  arrivals: number;
  inHouse: number;
  dueOut: number;
}

export function DeskFigures({ availableRooms, arrivals, inHouse, dueOut }: DeskFiguresProps) {
  return (
    <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
      <KpiTile label="Available rooms" value={availableRooms} />
      <KpiTile label="Arrivals" value={arrivals} />
      <KpiTile label="In house" value={inHouse} />
      <KpiTile label="Due out today" value={dueOut} />
    </div>
  );
}

interface DeskTabBarProps {
  tab: FrontDeskTab;
  counts: Record<FrontDeskTab, number>;
  onTab: (tab: FrontDeskTab) => void;
  /** Shown only to those who may create reservations. */
  onNewReservation: (() => void) | null;
}

export function DeskTabBar({ tab, counts, onTab, onNewReservation }: DeskTabBarProps) {
  return (
    <div className="flex flex-wrap items-center gap-2">
      <div role="group" aria-label="Front desk queues" className="flex flex-wrap gap-2">
        {FRONT_DESK_TABS.map((entry) => {
          const Icon = TAB_ICONS[entry];
          return (
            <Button key={entry} size="sm" variant={entry === tab ? "default" : "outline"} aria-pressed={entry === tab} onClick={() => onTab(entry)}>
              <Icon aria-hidden="true" />
              <span>{entry.replaceAll("_", " ").toLowerCase()}</span>
              <Badge variant="outline" className="h-5 px-1.5 tabular-nums">
                {counts[entry]}
              </Badge>
            </Button>
          );
        })}
      </div>
      {onNewReservation !== null && (
        <Button className="ml-auto" onClick={onNewReservation}>
          <CalendarPlus aria-hidden="true" />
          New reservation
        </Button>
      )}
    </div>
  );
}
