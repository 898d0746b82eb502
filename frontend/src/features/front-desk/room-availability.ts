import { localMidnight, parseDayOrInstant } from "../operations/calendar-days";
import type { FrontDeskData, Room } from "../operations/operations-schemas";
import type { PendingReservation } from "./pending-reservations";

export const HOLDING_RESERVATION_STATUSES = new Set(["HOLD", "PENDING", "CONFIRMED", "CHECKED_IN"]);
const OUT_OF_SERVICE = new Set(["MAINTENANCE", "OUT_OF_ORDER"]);

/**
 * Whether a booking from `start` to `end` overlaps the window. Strict on both
 * ends: a departure at the moment the window starts leaves the room free.
 */
export function overlaps(start: string, end: string, windowStart: Date, windowEnd: Date): boolean {
  const from = parseDayOrInstant(start);
  const to = parseDayOrInstant(end);
  if (from === null || to === null) return false;
  return from.getTime() < windowEnd.getTime() && to.getTime() > windowStart.getTime();
}

/**
 * Rooms a new reservation may take for the chosen days, by the last snapshot:
 * not out of service, not held by a live reservation, not occupied by an
 * in-house stay, and not held by a local request still waiting to sync.
 */
export function availableRooms(
  data: FrontDeskData,
  pending: readonly PendingReservation[],
  arrivalKey: string,
  departureKey: string,
): Room[] {
  const windowStart = localMidnight(arrivalKey);
  const windowEnd = localMidnight(departureKey);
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
  return data.rooms.filter((room) => !OUT_OF_SERVICE.has(room.currentStatus) && !taken.has(room.id));
}
