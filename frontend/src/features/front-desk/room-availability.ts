import { addDays, localMidnight, parseDayOrInstant } from "../operations/calendar-days";
import type { FrontDeskData, Room } from "../operations/operations-schemas";
import type { PendingReservation } from "./pending-reservations";

export const HOLDING_RESERVATION_STATUSES = new Set(["HOLD", "PENDING", "CONFIRMED", "CHECKED_IN"]);
const OUT_OF_SERVICE = new Set(["MAINTENANCE", "OUT_OF_ORDER"]);

/** The local midnight that ends the calendar day of a moment. */
function nextLocalMidnight(moment: Date): Date {
  return new Date(moment.getFullYear(), moment.getMonth(), moment.getDate() + 1);
}

/**
 * Whether a booking from `start` to `end` overlaps the window. Strict on both
 * ends: a departure at the moment the window starts leaves the room free. A
 * booking that leaves on the day it arrives is charged one night, so it holds
 * the room until the midnight that ends its arrival day.
 */
export function overlaps(start: string, end: string, windowStart: Date, windowEnd: Date): boolean {
  const from = parseDayOrInstant(start);
  let to = parseDayOrInstant(end);
  if (from === null || to === null) return false;
  if (to.getTime() <= from.getTime()) to = nextLocalMidnight(from);
  return from.getTime() < windowEnd.getTime() && to.getTime() > windowStart.getTime();
}

/**
 * Rooms held between two days (local midnights of the day keys; the same day
 * twice is that one night), by the last snapshot: live reservations, in-house
 * stays and local requests still waiting to sync. The new-reservation dialog
 * and the room transfer both take rooms by this one rule.
 */
export function heldRoomIds(
  data: FrontDeskData,
  pending: readonly PendingReservation[],
  arrivalKey: string,
  departureKey: string,
): Set<string> {
  const windowStart = localMidnight(arrivalKey);
  const windowEnd = localMidnight(departureKey <= arrivalKey ? addDays(arrivalKey, 1) : departureKey);
  const taken = new Set<string>();
  for (const reservation of data.reservations) {
    if (!HOLDING_RESERVATION_STATUSES.has(reservation.status)) continue;
    if (!overlaps(reservation.arrivalDate, reservation.departureDate, windowStart, windowEnd)) continue;
    for (const entry of reservation.rooms) taken.add(entry.room.id);
  }
  for (const stay of data.stays) {
    if (stay.status !== "IN_HOUSE") continue;
    if (overlaps(stay.scheduledArrival, stay.scheduledDeparture, windowStart, windowEnd)) taken.add(stay.room.id);
  }
  for (const request of pending) {
    if (request.status === "CONFLICT") continue;
    if (!overlaps(request.arrivalDate, request.departureDate, windowStart, windowEnd)) continue;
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
  pending: readonly PendingReservation[],
  arrivalKey: string,
  departureKey: string,
): Room[] {
  const taken = heldRoomIds(data, pending, arrivalKey, departureKey);
  return data.rooms.filter((room) => !OUT_OF_SERVICE.has(room.currentStatus) && !taken.has(room.id));
}

/**
 * Rooms an in-house guest may be moved to from today until the stay's
 * departure day: available on the room board, not the guest's own room, and
 * not held for any of those nights by the rule above.
 */
export function transferDestinations(
  data: FrontDeskData,
  pending: readonly PendingReservation[],
  stayId: string,
  currentRoomId: string,
  todayKey: string,
  departureKey: string,
): Room[] {
  const guestsOwnStay = { ...data, stays: data.stays.filter((stay) => stay.id !== stayId) };
  const taken = heldRoomIds(guestsOwnStay, pending, todayKey, departureKey > todayKey ? departureKey : todayKey);
  return data.rooms.filter((room) => room.id !== currentRoomId && room.currentStatus === "AVAILABLE" && !taken.has(room.id));
}
