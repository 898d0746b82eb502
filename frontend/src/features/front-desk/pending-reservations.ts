import type { OutboxOperation } from "../../lib/status-commands";
import { nightsBetween } from "../operations/calendar-days";
import type { FrontDeskData, MutationResult } from "../operations/operations-schemas";

export interface PendingRoom {
  roomId: string;
  adults: number;
  children: number;
  nightlyRate?: number;
}

export interface PendingReservation {
  operationId: string;
  /** The reference the cloud keeps with the booking made from the request (the operation id when none was sent). */
  clientReference?: string;
  status: OutboxOperation["status"];
  createdAt: string;
  guest: { firstName: string; lastName: string; phone?: string; email?: string };
  rooms: PendingRoom[];
  arrivalDate: string;
  departureDate: string;
  adults: number;
  children: number;
}

export interface LocalBooking extends Omit<PendingReservation, "guest" | "status"> {
  status: "PENDING";
  guest: Record<string, unknown> & { firstName: string; lastName: string };
  roomNumbers: string[];
  total: number;
  state: "SYNCED" | "QUEUED";
  reference: string;
  /** The reference the cloud keeps with the booking made from this request. */
  clientReference?: string;
}

/** The payload the new-reservation dialog hands over (the RESERVATION_CREATE body). */
export interface ReservationPayload {
  guest: Record<string, unknown> & { firstName: string; lastName: string };
  rooms: PendingRoom[];
  arrivalDate: string;
  departureDate: string;
  adults: number;
  children: number;
  depositRequired: number;
  specialRequests?: string;
  internalNotes?: string;
}

type Json = Record<string, unknown>;
const isObject = (value: unknown): value is Json => typeof value === "object" && value !== null && !Array.isArray(value);
const numberOr = (value: unknown, fallback: number) => (typeof value === "number" ? value : fallback);

function roomFrom(source: Json, roomId: string): PendingRoom {
  const room: PendingRoom = { roomId, adults: numberOr(source.adults, 1), children: numberOr(source.children, 0) };
  if (typeof source.nightlyRate === "number") room.nightlyRate = source.nightlyRate;
  return room;
}

function roomsOf(payload: Json): PendingRoom[] {
  if (Array.isArray(payload.rooms)) {
    return payload.rooms.flatMap((entry) =>
      isObject(entry) && typeof entry.roomId === "string" ? [roomFrom(entry, entry.roomId)] : [],
    );
  }
  if (typeof payload.roomId === "string") return [roomFrom(payload, payload.roomId)];
  return [];
}

/** A queued reservation request as the front desk lists it; nothing for any other row. */
export function pendingReservationFromOutbox(operation: OutboxOperation): PendingReservation | null {
  if (operation.operationType !== "RESERVATION_CREATE") return null;
  const payload = operation.payload;
  if (!isObject(payload) || !isObject(payload.guest)) return null;
  const { guest } = payload;
  if (typeof guest.firstName !== "string" || typeof guest.lastName !== "string") return null;
  if (typeof payload.arrivalDate !== "string" || typeof payload.departureDate !== "string") return null;
  const rooms = roomsOf(payload);
  if (rooms.length === 0) return null;
  return {
    operationId: operation.operationId,
    clientReference: typeof payload.clientReference === "string" ? payload.clientReference : operation.operationId,
    status: operation.status,
    createdAt: operation.createdAt,
    guest: {
      firstName: guest.firstName,
      lastName: guest.lastName,
      ...(typeof guest.phone === "string" ? { phone: guest.phone } : {}),
      ...(typeof guest.email === "string" ? { email: guest.email } : {}),
    },
    rooms,
    arrivalDate: payload.arrivalDate,
    departureDate: payload.departureDate,
    adults: rooms.reduce((sum, room) => sum + room.adults, 0),
    children: rooms.reduce((sum, room) => sum + room.children, 0),
  };
}

/**
 * Requests the last listing held and the new one no longer does, without
 * having been refused: sent to the cloud. They keep holding their rooms until
 * a snapshot shows the bookings made from them.
 */
export function requestsSent(before: readonly PendingReservation[], now: readonly PendingReservation[]): PendingReservation[] {
  const listed = new Set(now.map((request) => request.operationId));
  return before.filter((request) => request.status !== "CONFLICT" && !listed.has(request.operationId));
}

/** The sent requests whose bookings the snapshot does not show yet. */
export function requestsNotInSnapshot(sent: readonly PendingReservation[], data: FrontDeskData): PendingReservation[] {
  if (sent.length === 0) return [];
  const shown = new Set(data.reservations.map((reservation) => reservation.clientReference));
  return sent.filter((request) => !shown.has(request.clientReference ?? request.operationId));
}

/** A booking the cloud confirmed at once, as a request that holds its rooms until the snapshot shows it. */
export function requestOfBooking(booking: LocalBooking): PendingReservation {
  return {
    operationId: booking.operationId,
    clientReference: booking.clientReference ?? booking.operationId,
    status: "PENDING",
    createdAt: booking.createdAt,
    guest: { firstName: booking.guest.firstName, lastName: booking.guest.lastName },
    rooms: booking.rooms,
    arrivalDate: booking.arrivalDate,
    departureDate: booking.departureDate,
    adults: booking.adults,
    children: booking.children,
  };
}

/** "LOCAL-" and the first 8 characters of the operation id, upper case. */
export function localReference(operationId: string): string {
  return `LOCAL-${operationId.slice(0, 8).toUpperCase()}`;
}

export function roomNumberOf(data: FrontDeskData, roomId: string): string {
  return data.rooms.find((room) => room.id === roomId)?.number ?? "—";
}

/** The booking just saved, as the banner and the acknowledgement show it. */
export function buildLocalBooking(
  payload: ReservationPayload,
  result: MutationResult,
  data: FrontDeskData,
  now: Date = new Date(),
): LocalBooking {
  const nights = nightsBetween(payload.arrivalDate, payload.departureDate);
  const total = payload.rooms.reduce((sum, room) => {
    const baseRate = data.rooms.find((entry) => entry.id === room.roomId)?.roomType.baseRate;
    const rate = room.nightlyRate ?? (typeof baseRate === "number" && Number.isFinite(baseRate) ? baseRate : 0);
    return sum + rate * nights;
  }, 0);
  const code = isObject(result.data) ? result.data.confirmationCode : undefined;
  return {
    operationId: result.operationId,
    status: "PENDING",
    createdAt: now.toISOString(),
    guest: payload.guest,
    rooms: payload.rooms,
    arrivalDate: payload.arrivalDate,
    departureDate: payload.departureDate,
    adults: payload.rooms.reduce((sum, room) => sum + room.adults, 0),
    children: payload.rooms.reduce((sum, room) => sum + room.children, 0),
    roomNumbers: payload.rooms.map((room) => roomNumberOf(data, room.roomId)),
    total,
    state: result.state === "SYNCED" ? "SYNCED" : "QUEUED",
    reference: typeof code === "string" ? code : localReference(result.operationId),
  };
}
