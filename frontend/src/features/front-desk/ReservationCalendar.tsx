import { useMemo } from "react";
import { isolate } from "../../lib/bidi";
import { addDays, localDayKey, localMidnight } from "../operations/calendar-days";
import type { FrontDeskData } from "../operations/operations-schemas";
import { formatShortDate, fullName } from "./front-desk-format";
import type { PendingReservation } from "./pending-reservations";
import { holdingReservations, holdsDay } from "./room-availability";

export const CALENDAR_DAYS = 14;

interface CalendarCell {
  name: string;
  title: string;
}

/**
 * What the calendar shows for one room on one day: a reservation, else a
 * stay, else a local request, else a request sent to the cloud that the
 * snapshot does not show yet. Days are held by the availability rule, so a
 * room the calendar shows free is one the reservation dialog offers.
 */
export function calendarCell(
  data: FrontDeskData,
  pending: readonly PendingReservation[],
  roomId: string,
  dayKey: string,
  sent: readonly PendingReservation[] = [],
  holding = holdingReservations(data),
): CalendarCell | null {
  const reservation = holding.find(
    (entry) => entry.rooms.some((room) => room.room.id === roomId) && holdsDay(entry.arrivalDate, entry.departureDate, dayKey),
  );
  if (reservation !== undefined)
    return {
      name: fullName(reservation.primaryGuest),
      title: `${isolate(reservation.confirmationCode)} · ${isolate(formatShortDate(reservation.arrivalDate))} → ${isolate(formatShortDate(reservation.departureDate))}`,
    };
  const stay = data.stays.find(
    (entry) =>
      entry.status === "IN_HOUSE" && entry.room.id === roomId && holdsDay(entry.scheduledArrival, entry.scheduledDeparture, dayKey),
  );
  if (stay !== undefined)
    return {
      name: fullName(stay.primaryGuest),
      title: `${isolate(stay.stayNumber)} · in house until ${isolate(formatShortDate(stay.scheduledDeparture))}`,
    };
  const holdsRoom = (entry: PendingReservation) =>
    entry.status !== "CONFLICT" &&
    entry.rooms.some((room) => room.roomId === roomId) &&
    holdsDay(entry.arrivalDate, entry.departureDate, dayKey);
  const request = pending.find(holdsRoom);
  if (request !== undefined) return { name: fullName(request.guest), title: "Local reservation awaiting cloud sync" };
  const delivered = sent.find(holdsRoom);
  if (delivered !== undefined) return { name: fullName(delivered.guest), title: SENT_NOT_SHOWN_TITLE };
  return null;
}

export const SENT_NOT_SHOWN_TITLE = "Sent to the cloud; not in this snapshot yet";

export interface ReservationCalendarProps {
  data: FrontDeskData;
  pending: readonly PendingReservation[];
  /** Requests sent to the cloud that the snapshot does not show yet. */
  sent?: readonly PendingReservation[];
  offset: number;
  now?: Date;
}

export function ReservationCalendar({ data, pending, sent = [], offset, now = new Date() }: ReservationCalendarProps) {
  const holding = useMemo(() => holdingReservations(data), [data]);
  const first = addDays(localDayKey(now), offset);
  const days = Array.from({ length: CALENDAR_DAYS }, (_, index) => addDays(first, index));
  const weekday = new Intl.DateTimeFormat(undefined, { weekday: "short" });
  const dayMonth = new Intl.DateTimeFormat(undefined, { day: "numeric", month: "short" });
  const today = localDayKey(now);
  return (
    <div className="overflow-x-auto rounded-md border">
      <table aria-label="Room calendar" className="w-full min-w-[1180px] table-fixed border-collapse text-xs">
        <thead>
          <tr>
            <th scope="col" className="sticky left-0 z-10 w-32 border-b bg-muted px-2 py-2 text-left font-medium">
              Room
            </th>
            {days.map((day) => (
              <th
                key={day}
                scope="col"
                data-day={day}
                className={`border-b border-l px-1 py-2 text-center font-medium ${day === today ? "bg-primary/10" : "bg-muted"}`}
              >
                <span className="block text-muted-foreground">{weekday.format(localMidnight(day))}</span>
                <span className="block">{dayMonth.format(localMidnight(day))}</span>
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {data.rooms.map((room) => (
            <tr key={room.id}>
              <th scope="row" className="sticky left-0 z-10 border-b bg-card px-2 py-1.5 text-left font-normal">
                <span className="block font-medium">
                  Room <bdi>{room.number}</bdi>
                </span>
                <span className="block truncate text-muted-foreground">{room.roomType.name}</span>
              </th>
              {days.map((day) => {
                const cell = calendarCell(data, pending, room.id, day, sent, holding);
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
}
