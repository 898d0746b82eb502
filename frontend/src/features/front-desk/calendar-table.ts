import { isolate } from "../../lib/bidi";
import { addDays } from "../operations/calendar-days";
import type { FrontDeskData, Reservation, Room, Stay } from "../operations/operations-schemas";
import { formatShortDate, fullName } from "./front-desk-format";
import type { PendingReservation } from "./pending-reservations";
import { heldDays, holdingReservations } from "./room-availability";

export interface CalendarCell {
  name: string;
  title: string;
}

export const LOCAL_REQUEST_TITLE = "Local reservation awaiting cloud sync";
export const SENT_NOT_SHOWN_TITLE = "Sent to the cloud; not in this snapshot yet";

/** One booking that holds a room, with the days it holds as day keys; its cell is made when first shown. */
interface Holder {
  first: string;
  end: string;
  cell: () => CalendarCell;
}

/**
 * Per room, the bookings that may fill its cells, in the order the rule
 * tries them: reservations, then in-house stays, then local requests, then
 * requests sent and not in the snapshot yet, each kind in list order.
 */
export type CalendarIndex = ReadonlyMap<string, readonly Holder[]>;

function once(make: () => CalendarCell): () => CalendarCell {
  let made: CalendarCell | null = null;
  return () => (made ??= make());
}

const reservationCell = (reservation: Reservation): CalendarCell => ({
  name: fullName(reservation.primaryGuest),
  title: `${isolate(reservation.confirmationCode)} · ${isolate(formatShortDate(reservation.arrivalDate))} → ${isolate(formatShortDate(reservation.departureDate))}`,
});

const stayCell = (stay: Stay): CalendarCell => ({
  name: fullName(stay.primaryGuest),
  title: `${isolate(stay.stayNumber)} · in house until ${isolate(formatShortDate(stay.scheduledDeparture))}`,
});

/**
 * Who holds which room on which days, read once per snapshot and per change
 * of the local requests: the dates of every booking are read here, not for
 * each cell. Days are held by the availability rule, so a room the calendar
 * shows free is one the reservation dialog offers.
 */
export function calendarIndex(
  data: FrontDeskData,
  pending: readonly PendingReservation[],
  sent: readonly PendingReservation[] = [],
): CalendarIndex {
  const byRoom = new Map<string, Holder[]>();
  const add = (roomId: string, holder: Holder) => {
    const list = byRoom.get(roomId);
    if (list === undefined) byRoom.set(roomId, [holder]);
    else list.push(holder);
  };
  for (const reservation of holdingReservations(data)) {
    const days = heldDays(reservation.arrivalDate, reservation.departureDate);
    if (days === null) continue;
    const holder = { ...days, cell: once(() => reservationCell(reservation)) };
    for (const entry of reservation.rooms) add(entry.room.id, holder);
  }
  for (const stay of data.stays) {
    if (stay.status !== "IN_HOUSE") continue;
    const days = heldDays(stay.scheduledArrival, stay.scheduledDeparture);
    if (days !== null) add(stay.room.id, { ...days, cell: once(() => stayCell(stay)) });
  }
  const addRequests = (requests: readonly PendingReservation[], title: string) => {
    for (const request of requests) {
      if (request.status === "CONFLICT") continue;
      const days = heldDays(request.arrivalDate, request.departureDate);
      if (days === null) continue;
      const holder = { ...days, cell: once(() => ({ name: fullName(request.guest), title })) };
      for (const room of request.rooms) add(room.roomId, holder);
    }
  };
  addRequests(pending, LOCAL_REQUEST_TITLE);
  addRequests(sent, SENT_NOT_SHOWN_TITLE);
  return byRoom;
}

/** What the calendar shows for one room on one day: the first booking that holds it, or nothing. */
export function cellAt(index: CalendarIndex, roomId: string, dayKey: string, nextDayKey = addDays(dayKey, 1)): CalendarCell | null {
  const holders = index.get(roomId);
  if (holders === undefined) return null;
  for (const holder of holders) if (holder.first < nextDayKey && holder.end > dayKey) return holder.cell();
  return null;
}

/** The cells of the rooms (rows, in snapshot order) over the days (columns). */
export function calendarTable(index: CalendarIndex, rooms: readonly Room[], days: readonly string[]): (CalendarCell | null)[][] {
  const nextDays = days.map((day) => addDays(day, 1));
  return rooms.map((room) => days.map((day, column) => cellAt(index, room.id, day, nextDays[column])));
}
