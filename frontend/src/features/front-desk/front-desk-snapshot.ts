import { useDeferredValue, useMemo } from "react";
import type { FrontDeskData, Reservation, Stay } from "../operations/operations-schemas";
import type { FrontDeskTab } from "./front-desk-activity";
import { fullName, isToday } from "./front-desk-format";
import type { PendingReservation } from "./pending-reservations";

/** One row of a queue tab: a pending local reservation, a reservation, or a stay. */
export type QueueEntry =
  | { kind: "PENDING"; request: PendingReservation }
  | { kind: "RESERVATION"; reservation: Reservation }
  | { kind: "STAY"; stay: Stay };

export const entryKey = (entry: QueueEntry) =>
  entry.kind === "PENDING" ? `pending-${entry.request.operationId}` : entry.kind === "RESERVATION" ? `reservation-${entry.reservation.id}` : `stay-${entry.stay.id}`;

/** A list's rows with their search texts, lower-cased once per reply. */
interface Searchable<T> {
  item: T;
  key: string;
}

const searchable = <T,>(items: readonly T[], text: (item: T) => string): Searchable<T>[] =>
  items.map((item) => ({ item, key: text(item).toLowerCase() }));

/** The rows whose search text holds the (trimmed) search text; all of them for an empty one. */
function filtered<T>(rows: readonly Searchable<T>[], search: string): T[] {
  if (search === "") return rows.map((row) => row.item);
  const needle = search.toLowerCase();
  const kept: T[] = [];
  for (const row of rows) if (row.key.includes(needle)) kept.push(row.item);
  return kept;
}

const reservationRoomNumbers = (reservation: Reservation) => reservation.rooms.map((entry) => entry.room.number);

export interface FrontDeskSnapshotView {
  inHouse: Stay[];
  arrivals: Reservation[];
  dueOut: Stay[];
  availableRooms: number;
  /** The rows of the selected queue tab, searched. */
  queueEntries: QueueEntry[];
  /** Per tab, its rows without the search. */
  tabCounts: Record<FrontDeskTab, number>;
}

/**
 * The snapshot's lists as the desk shows them. Derived once per snapshot (and
 * per outbox read), not per keystroke or render; the search keys are built at
 * the first search over a reply, not when the screen opens.
 */
export function useFrontDeskSnapshot(
  data: FrontDeskData,
  pending: PendingReservation[],
  search: string,
  tab: FrontDeskTab,
): FrontDeskSnapshotView {
  const inHouse = useMemo(() => data.stays.filter((stay) => stay.status === "IN_HOUSE"), [data.stays]);
  const arrivals = useMemo(
    () => data.reservations.filter((r) => r.status === "CONFIRMED" || r.status === "PENDING"),
    [data.reservations],
  );
  const dueOut = useMemo(() => inHouse.filter((stay) => isToday(stay.scheduledDeparture)), [inHouse]);
  const availableRooms = useMemo(() => data.rooms.filter((room) => room.currentStatus === "AVAILABLE").length, [data.rooms]);
  // Typing stays responsive: the field shows each key at once and the lists follow.
  const listSearch = useDeferredValue(search);
  const searching = listSearch !== "";
  const searchKeys = useMemo(() => {
    if (!searching) return null;
    const stayText = (stay: Stay) => `${stay.stayNumber} ${stay.room.number} ${fullName(stay.primaryGuest)}`;
    const roomsById = new Map(data.rooms.map((room) => [room.id, room.number]));
    return {
      reservations: searchable(data.reservations, (reservation) =>
        [
          reservation.confirmationCode,
          fullName(reservation.primaryGuest),
          reservation.primaryGuest.phone ?? "",
          reservation.primaryGuest.email ?? "",
          ...reservationRoomNumbers(reservation),
        ].join(" "),
      ),
      arrivals: searchable(arrivals, (reservation) =>
        [reservation.confirmationCode, fullName(reservation.primaryGuest), ...reservationRoomNumbers(reservation)].join(" "),
      ),
      inHouse: searchable(inHouse, stayText),
      dueOut: searchable(dueOut, stayText),
      pendingByName: searchable(pending, (request) => fullName(request.guest)),
      pendingWithRooms: searchable(pending, (request) =>
        [
          fullName(request.guest),
          request.operationId,
          ...request.rooms.flatMap((room) => {
            const number = roomsById.get(room.roomId);
            return number === undefined ? [] : [number];
          }),
        ].join(" "),
      ),
    };
  }, [data.reservations, data.rooms, arrivals, inHouse, dueOut, pending, searching]);
  const queueEntries = useMemo((): QueueEntry[] => {
    // Without a search every row shows, in list order.
    const shown = <T,>(items: readonly T[], rows: Searchable<T>[] | undefined) =>
      rows === undefined ? items : filtered(rows, listSearch);
    const pendingEntries = (rows: Searchable<PendingReservation>[] | undefined) =>
      shown(pending, rows).map((request): QueueEntry => ({ kind: "PENDING", request }));
    const reservationEntries = (items: readonly Reservation[], rows: Searchable<Reservation>[] | undefined) =>
      shown(items, rows).map((reservation): QueueEntry => ({ kind: "RESERVATION", reservation }));
    const stayEntries = (items: readonly Stay[], rows: Searchable<Stay>[] | undefined) =>
      shown(items, rows).map((stay): QueueEntry => ({ kind: "STAY", stay }));
    switch (tab) {
      case "RESERVATIONS":
        return [...pendingEntries(searchKeys?.pendingByName), ...reservationEntries(data.reservations, searchKeys?.reservations)];
      case "ARRIVALS":
        return [...pendingEntries(searchKeys?.pendingWithRooms), ...reservationEntries(arrivals, searchKeys?.arrivals)];
      case "IN_HOUSE":
        return stayEntries(inHouse, searchKeys?.inHouse);
      case "DEPARTURES":
        return stayEntries(dueOut, searchKeys?.dueOut);
      default:
        return [];
    }
  }, [tab, searchKeys, listSearch, pending, data.reservations, arrivals, inHouse, dueOut]);

  const tabCounts: Record<FrontDeskTab, number> = {
    CALENDAR: data.reservations.length + inHouse.length,
    RESERVATIONS: data.reservations.length + pending.length,
    ROOMS: data.rooms.length,
    ARRIVALS: arrivals.length + pending.length,
    IN_HOUSE: inHouse.length,
    DEPARTURES: dueOut.length,
  };

  return { inHouse, arrivals, dueOut, availableRooms, queueEntries, tabCounts };
}
