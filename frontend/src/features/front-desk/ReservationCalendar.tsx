import { memo, useMemo } from "react";
import { Button } from "../../components/ui/Button";
import { isolate } from "../../lib/bidi";
import { addDays, localDayKey, localMidnight } from "../operations/calendar-days";
import type { FrontDeskData } from "../operations/operations-schemas";
import { calendarIndex, calendarTable, cellAt, type CalendarCell } from "./calendar-table";
import type { PendingReservation } from "./pending-reservations";

export { SENT_NOT_SHOWN_TITLE } from "./calendar-table";

export const CALENDAR_DAYS = 14;

/**
 * What the calendar shows for one room on one day: a reservation, else a
 * stay, else a local request, else a request sent to the cloud that the
 * snapshot does not show yet.
 */
export function calendarCell(
  data: FrontDeskData,
  pending: readonly PendingReservation[],
  roomId: string,
  dayKey: string,
  sent: readonly PendingReservation[] = [],
): CalendarCell | null {
  return cellAt(calendarIndex(data, pending, sent), roomId, dayKey);
}

export interface ReservationCalendarProps {
  data: FrontDeskData;
  pending: readonly PendingReservation[];
  /** Requests sent to the cloud that the snapshot does not show yet. */
  sent?: readonly PendingReservation[];
  offset: number;
  now?: Date;
}

const NO_REQUESTS: readonly PendingReservation[] = [];

// Drawn again only when the snapshot, the local requests or the days change:
// a keystroke in the search field leaves it as it is.
export const ReservationCalendar = memo(function ReservationCalendar({
  data,
  pending,
  sent = NO_REQUESTS,
  offset,
  now = new Date(),
}: ReservationCalendarProps) {
  const today = localDayKey(now);
  const first = addDays(today, offset);
  const index = useMemo(() => calendarIndex(data, pending, sent), [data, pending, sent]);
  const days = useMemo(() => Array.from({ length: CALENDAR_DAYS }, (_, day) => addDays(first, day)), [first]);
  const cells = useMemo(() => calendarTable(index, data.rooms, days), [index, data.rooms, days]);
  const headings = useMemo(() => {
    const weekday = new Intl.DateTimeFormat(undefined, { weekday: "short" });
    const dayMonth = new Intl.DateTimeFormat(undefined, { day: "numeric", month: "short" });
    return days.map((day) => ({ day, weekday: weekday.format(localMidnight(day)), dayMonth: dayMonth.format(localMidnight(day)) }));
  }, [days]);
  return (
    <div className="overflow-x-auto rounded-md border">
      <table aria-label="Room calendar" className="w-full min-w-[1180px] table-fixed border-collapse text-xs">
        <thead>
          <tr>
            <th scope="col" className="sticky left-0 z-10 w-32 border-b bg-muted px-2 py-2 text-left font-medium">
              Room
            </th>
            {headings.map(({ day, weekday, dayMonth }) => (
              <th
                key={day}
                scope="col"
                data-day={day}
                className={`border-b border-l px-1 py-2 text-center font-medium ${day === today ? "bg-primary/10" : "bg-muted"}`}
              >
                <span className="block text-muted-foreground">{weekday}</span>
                <span className="block">{dayMonth}</span>
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {data.rooms.map((room, row) => (
            <tr key={room.id}>
              <th scope="row" className="sticky left-0 z-10 border-b bg-card px-2 py-1.5 text-left font-normal">
                <span className="block font-medium">
                  Room <bdi>{room.number}</bdi>
                </span>
                <span className="block truncate text-muted-foreground">{room.roomType.name}</span>
              </th>
              {days.map((day, column) => {
                const cell = cells[row]![column]!;
                return (
                  <td key={day} className="border-b border-l px-1 py-1.5">
                    {cell !== null && (
                      <span
                        className="block truncate rounded bg-primary/10 px-1 py-0.5 font-medium text-primary"
                        title={`${isolate(cell.name)} · ${cell.title}`}
                      >
                        {cell.name}
                      </span>
                    )}
                  </td>
                );
              })}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
});

interface ReservationCalendarSectionProps {
  data: FrontDeskData;
  pending: readonly PendingReservation[];
  sent: readonly PendingReservation[];
  offset: number;
  onOffset: (change: (offset: number) => number) => void;
}

/** The calendar tab: its heading, the week buttons and the grid. */
export function ReservationCalendarSection({ data, pending, sent, offset, onOffset }: ReservationCalendarSectionProps) {
  return (
    <section aria-labelledby="calendar-heading" className="flex flex-col gap-3 rounded-lg border bg-card p-4 text-card-foreground">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div>
          <h2 id="calendar-heading" className="text-sm font-semibold">
            Reservation calendar
          </h2>
          <p className="text-xs text-muted-foreground">One row per room. Departure day is available for the next guest.</p>
        </div>
        <div className="flex gap-2">
          <Button variant="outline" size="sm" onClick={() => onOffset((current) => current - 7)}>
            Previous
          </Button>
          <Button variant="outline" size="sm" onClick={() => onOffset(() => 0)}>
            Today
          </Button>
          <Button variant="outline" size="sm" onClick={() => onOffset((current) => current + 7)}>
            Next
          </Button>
        </div>
      </div>
      <ReservationCalendar data={data} pending={pending} sent={sent} offset={offset} />
    </section>
  );
}
