import { addDays, dayKeyOf } from "../operations/calendar-days";
import type { FrontDeskData, Reservation, Room, Stay } from "../operations/operations-schemas";
import type { PendingReservation } from "./pending-reservations";

export const HOLDING_RESERVATION_STATUSES = new Set(["HOLD", "PENDING", "CONFIRMED", "CHECKED_IN"]);
const OUT_OF_SERVICE = new Set(["MAINTENANCE", "OUT_OF_ORDER"]);

/**
 * The calendar days a booking holds its room, as day keys: from its arrival
 * day up to, not including, its departure day, whatever the hour it leaves
 * (the departure day is the next guest's). One that leaves on its arrival
 * day is charged one night and holds that day. Null when a date is unreadable.
 */
export function heldDays(arrival: string, departure: string): { first: string; end: string } | null {
  const first = dayKeyOf(arrival);
  const last = dayKeyOf(departure);
  if (first === "" || last === "") return null;
  return { first, end: last > first ? last : addDays(first, 1) };
}

/** Whether a booking holds its room on any day from `fromKey` up to, not including, `toKey`. */
export function holdsBetween(arrival: string, departure: string, fromKey: string, toKey: string): boolean {
  const days = heldDays(arrival, departure);
  return days !== null && days.first < toKey && days.end > fromKey;
}

/** Whether a booking holds its room on the day `dayKey`. */
export function holdsDay(arrival: string, departure: string, dayKey: string): boolean {
  return holdsBetween(arrival, departure, dayKey, addDays(dayKey, 1));
}

const reservationIdOf = (stay: Stay): unknown => (stay as Record<string, unknown>).reservationId;

/**
 * The reservations that hold their own rooms. A checked-in reservation whose
 * stay is in the snapshot does not: the stay holds the room the guest is in,
 * which after a transfer is no longer the one the reservation names.
 */
export function holdingReservations(data: FrontDeskData): Reservation[] {
  const staying = new Set<unknown>(data.stays.map(reservationIdOf));
  return data.reservations.filter(
    (reservation) =>
      HOLDING_RESERVATION_STATUSES.has(reservation.status) &&
      !(reservation.status === "CHECKED_IN" && staying.has(reservation.id)),
  );
}

/** Bookings a room count leaves out: the stay being moved, the reservation being checked in. */
export interface HeldRoomsExcept {
  stayId?: string;
  reservationId?: string;
}

/**
 * Rooms held on any day from `fromKey` up to, not including, `toKey` (day
 * keys; the same day twice is that one day), by the last snapshot: live
 * reservations, in-house stays and local requests not refused. The
 * new-reservation dialog, the check-in's room choice, the room transfer and
 * the calendar all count held days by this one rule.
 */
export function heldRoomIds(
  data: FrontDeskData,
  requests: readonly PendingReservation[],
  fromKey: string,
  toKey: string,
  except: HeldRoomsExcept = {},
): Set<string> {
  const end = toKey > fromKey ? toKey : addDays(fromKey, 1);
  const taken = new Set<string>();
  for (const reservation of holdingReservations(data)) {
    if (reservation.id === except.reservationId) continue;
    if (!holdsBetween(reservation.arrivalDate, reservation.departureDate, fromKey, end)) continue;
    for (const entry of reservation.rooms) taken.add(entry.room.id);
  }
  for (const stay of data.stays) {
    if (stay.status !== "IN_HOUSE" || stay.id === except.stayId) continue;
    if (except.reservationId !== undefined && reservationIdOf(stay) === except.reservationId) continue;
    if (holdsBetween(stay.scheduledArrival, stay.scheduledDeparture, fromKey, end)) taken.add(stay.room.id);
  }
  for (const request of requests) {
    if (request.status === "CONFLICT") continue;
    if (!holdsBetween(request.arrivalDate, request.departureDate, fromKey, end)) continue;
    for (const room of request.rooms) taken.add(room.roomId);
  }
  return taken;
}

/**
 * Rooms a new reservation may take for the chosen days, by the last snapshot:
 * not out of service and not held (see `heldRoomIds`).
 */
export function availableRooms(
  data: FrontDeskData,
  requests: readonly PendingReservation[],
  arrivalKey: string,
  departureKey: string,
): Room[] {
  const taken = heldRoomIds(data, requests, arrivalKey, departureKey);
  return data.rooms.filter((room) => !OUT_OF_SERVICE.has(room.currentStatus) && !taken.has(room.id));
}

/**
 * Rooms an in-house guest may be moved to from today until the stay's
 * departure day: available on the room board, not the guest's own room, and
 * not held on any of those days by anyone else.
 */
export function transferDestinations(
  data: FrontDeskData,
  requests: readonly PendingReservation[],
  stayId: string,
  currentRoomId: string,
  todayKey: string,
  departureKey: string,
): Room[] {
  const taken = heldRoomIds(data, requests, todayKey, departureKey, { stayId });
  return data.rooms.filter((room) => room.id !== currentRoomId && room.currentStatus === "AVAILABLE" && !taken.has(room.id));
}

/**
 * Other rooms a reservation may be checked into: available on the room board,
 * not among its own rooms, and not held by another guest from today until
 * its departure day.
 */
export function checkInRoomChoices(
  data: FrontDeskData,
  requests: readonly PendingReservation[],
  reservation: Reservation,
  todayKey: string,
): Room[] {
  const booked = new Set(reservation.rooms.map((entry) => entry.room.id));
  const departureKey = dayKeyOf(reservation.departureDate);
  const taken = heldRoomIds(data, requests, todayKey, departureKey, { reservationId: reservation.id });
  return data.rooms.filter((room) => room.currentStatus === "AVAILABLE" && !booked.has(room.id) && !taken.has(room.id));
}
