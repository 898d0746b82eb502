import {
  BedDouble,
  CalendarDays,
  CalendarPlus,
  DoorOpen,
  ListChecks,
  LogIn,
  LogOut,
  Printer,
  Receipt,
  RefreshCw,
  UserCheck,
  type LucideIcon,
} from "lucide-react";
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { FIELD_CLASS } from "../../components/ui/field";
import { Modal } from "../../components/ui/Modal";
import { API_BASE_URL } from "../../lib/api-base-url";
import { getDesktopOutbox } from "../../lib/status-commands";
import {
  loadFrontDeskDetail,
  submitFrontDeskAction,
  submitOperationalMutation,
} from "../operations/operations-commands";
import type {
  FrontDeskActionInput,
  FrontDeskData,
  FrontDeskDetail,
  Reservation,
  SnapshotSource,
  Stay,
} from "../operations/operations-schemas";
import { CheckInDialog } from "./CheckInDialog";
import { formatCurrency, formatShortDate, frontDeskErrorText, fullName, isToday } from "./front-desk-format";
import { KpiTile, QueueList, QueueRow, StatusBadge, type QueueRowPlacement } from "./front-desk-parts";
import { GuestFolioDialog, folioPermissions, type FolioSection } from "./GuestFolioDialog";
import { NewReservationDialog } from "./NewReservationDialog";
import {
  buildLocalBooking,
  localReference,
  pendingReservationFromOutbox,
  roomNumberOf,
  type LocalBooking,
  type PendingReservation,
  type ReservationPayload,
} from "./pending-reservations";
import { printGuestBill, printReservationAcknowledgement } from "./print-adapter";
import { ReservationCalendar } from "./ReservationCalendar";

export const FRONT_DESK_TABS = ["CALENDAR", "RESERVATIONS", "ROOMS", "ARRIVALS", "IN_HOUSE", "DEPARTURES"] as const;
export type FrontDeskTab = (typeof FRONT_DESK_TABS)[number];

const TAB_ICONS: Record<FrontDeskTab, LucideIcon> = {
  CALENDAR: CalendarDays,
  RESERVATIONS: ListChecks,
  ROOMS: BedDouble,
  ARRIVALS: LogIn,
  IN_HOUSE: UserCheck,
  DEPARTURES: DoorOpen,
};

export const ROOM_STATUSES = [
  "AVAILABLE",
  "RESERVED",
  "OCCUPIED",
  "DIRTY",
  "CLEANING",
  "INSPECTION",
  "MAINTENANCE",
  "OUT_OF_ORDER",
] as const;

type FrontDeskDialog =
  | { kind: "NONE" }
  | { kind: "NEW_BOOKING" }
  | { kind: "CHECK_IN"; reservationId: string }
  | { kind: "FOLIO"; stayId: string; section: FolioSection };

export interface FrontDeskScreenProps {
  data: FrontDeskData;
  source: SnapshotSource;
  search: string;
  permissions: readonly string[];
  currency: string;
  currentUserId: string;
  propertyName: string;
  onNotice: (notice: string) => void;
  onReload: () => Promise<void>;
}

const matches = (text: string, search: string) => search === "" || text.toLowerCase().includes(search.toLowerCase());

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

/** One row of a queue tab: a pending local reservation, a reservation, or a stay. */
type QueueEntry =
  | { kind: "PENDING"; request: PendingReservation }
  | { kind: "RESERVATION"; reservation: Reservation }
  | { kind: "STAY"; stay: Stay };

const entryKey = (entry: QueueEntry) =>
  entry.kind === "PENDING" ? `pending-${entry.request.operationId}` : entry.kind === "RESERVATION" ? `reservation-${entry.reservation.id}` : `stay-${entry.stay.id}`;

export function FrontDeskScreen({
  data,
  source,
  search,
  permissions,
  currency,
  currentUserId,
  propertyName,
  onNotice,
  onReload,
}: FrontDeskScreenProps) {
  const [tab, setTab] = useState<FrontDeskTab>("ARRIVALS");
  const [dialog, setDialog] = useState<FrontDeskDialog>({ kind: "NONE" });
  const [detail, setDetail] = useState<FrontDeskDetail | null>(null);
  const [folioError, setFolioError] = useState<string | null>(null);
  // A refresh that failed after an accepted action: the change is saved, the screen may be stale.
  const [folioWarning, setFolioWarning] = useState<string | null>(null);
  const [folioLoading, setFolioLoading] = useState(false);
  const [saving, setSaving] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  const [chosenStatuses, setChosenStatuses] = useState<Record<string, string>>({});
  const [pending, setPending] = useState<PendingReservation[]>([]);
  const [booking, setBooking] = useState<LocalBooking | null>(null);
  const [calendarOffset, setCalendarOffset] = useState(0);
  const alive = useRef(true);
  const dialogRef = useRef(dialog);
  dialogRef.current = dialog;

  const live = source === "CLOUD";
  const can = (permission: string) => permissions.includes(permission);

  const refreshPendingReservations = useCallback(async () => {
    const operations = await getDesktopOutbox();
    if (!alive.current) return;
    setPending(operations.flatMap((operation) => pendingReservationFromOutbox(operation) ?? []));
  }, []);

  useEffect(() => {
    alive.current = true;
    // A failure to list the outbox only means no local requests are shown.
    refreshPendingReservations().catch(() => undefined);
    return () => {
      alive.current = false;
    };
  }, [refreshPendingReservations]);

  // Derived once per snapshot (and per outbox read), not per keystroke or render.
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
  // Built at the first search over a reply, not when the screen opens.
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

  /**
   * Sends one action. Resolves true when the cloud accepted it, whatever
   * happens to the refresh after it: a failed refresh is a warning that the
   * screen may be stale, not a failed action (the change is saved).
   */
  async function runFrontDeskAction(action: FrontDeskActionInput, notice: string, keepFolioOpen = false): Promise<boolean> {
    const started = dialogRef.current;
    setSaving(true);
    setActionError(null);
    setFolioWarning(null);
    try {
      try {
        await submitFrontDeskAction(API_BASE_URL, action);
      } catch (failure) {
        setActionError(frontDeskErrorText(failure));
        return false;
      }
      onNotice(notice);
      const staysOnFolio = keepFolioOpen && started.kind === "FOLIO" && action.kind !== "CHECK_OUT";
      const refreshFailures: string[] = [];
      await onReload().catch((failure: unknown) => refreshFailures.push(frontDeskErrorText(failure)));
      if (staysOnFolio) {
        try {
          const reloaded = await loadFrontDeskDetail(API_BASE_URL, started.stayId);
          if (alive.current) setDetail(reloaded);
        } catch (failure) {
          refreshFailures.push(frontDeskErrorText(failure));
        }
      } else if (alive.current) {
        setDialog({ kind: "NONE" });
      }
      if (refreshFailures.length > 0 && alive.current) {
        const what = staysOnFolio ? "folio" : "front desk";
        setFolioWarning(`Saved. The ${what} could not be refreshed: ${refreshFailures[0]} Refresh to see the latest figures.`);
      }
      return true;
    } finally {
      if (alive.current) setSaving(false);
    }
  }

  async function createReservation(payload: ReservationPayload) {
    setSaving(true);
    setActionError(null);
    try {
      const result = await submitOperationalMutation(API_BASE_URL, {
        kind: "RESERVATION_CREATE",
        aggregateId: crypto.randomUUID(),
        payload: { ...payload },
      });
      const saved = buildLocalBooking(payload, result, data);
      await refreshPendingReservations().catch(() => undefined);
      if (result.state === "CONFLICT") {
        setActionError(result.message);
        return;
      }
      setBooking(saved);
      setDialog({ kind: "NONE" });
      if (result.state === "SYNCED") await onReload().catch(() => undefined);
      onNotice(
        result.state === "SYNCED"
          ? `Reservation ${saved.reference} confirmed by the cloud.`
          : "Reservation request saved locally. It will be confirmed after sync.",
      );
    } catch (failure) {
      setActionError(frontDeskErrorText(failure));
    } finally {
      if (alive.current) setSaving(false);
    }
  }

  async function openFolio(stayId: string, section: FolioSection = "LEDGER") {
    setActionError(null);
    setFolioWarning(null);
    setDetail(null);
    setFolioError(null);
    setFolioLoading(true);
    setDialog({ kind: "FOLIO", stayId, section });
    try {
      const loaded = await loadFrontDeskDetail(API_BASE_URL, stayId);
      if (alive.current) setDetail(loaded);
    } catch (failure) {
      if (alive.current) setFolioError(frontDeskErrorText(failure));
    } finally {
      if (alive.current) setFolioLoading(false);
    }
  }

  function printAcknowledgement() {
    if (booking === null) return;
    printReservationAcknowledgement(booking, { hotelName: propertyName, currency }).catch((failure: unknown) =>
      setActionError(failure instanceof Error && failure.message !== "" ? failure.message : "The acknowledgement could not be printed."),
    );
  }

  function printBill() {
    if (detail === null) return;
    printGuestBill(detail, { hotelName: propertyName, currency }).catch((failure: unknown) =>
      setActionError(failure instanceof Error && failure.message !== "" ? failure.message : "The guest bill could not be printed."),
    );
  }

  const pendingMeta = (request: PendingReservation, prefix: string) =>
    `${prefix}${request.rooms.map((room) => roomNumberOf(data, room.roomId)).join(", ")} · ${formatShortDate(request.arrivalDate)} → ${formatShortDate(request.departureDate)}`;

  const pendingRow = (request: PendingReservation, prefix: string, conflictText: string, placement: QueueRowPlacement) => (
    <QueueRow
      placement={placement}
      name={fullName(request.guest)}
      number={localReference(request.operationId)}
      meta={pendingMeta(request, prefix)}
      status={request.status === "CONFLICT" ? "SYNC_CONFLICT" : "PENDING_SYNC"}
      actions={<span className="text-xs text-muted-foreground">{request.status === "CONFLICT" ? conflictText : "Awaiting cloud"}</span>}
    />
  );

  const checkInButton = (reservation: Reservation) =>
    can("stays.check_in") ? (
      <Button
        size="sm"
        disabled={!live || reservation.status !== "CONFIRMED"}
        onClick={() => {
          setActionError(null);
          setDialog({ kind: "CHECK_IN", reservationId: reservation.id });
        }}
      >
        <LogIn aria-hidden="true" />
        Check in
      </Button>
    ) : undefined;

  const reservationMeta = (reservation: Reservation, withAmount: boolean) => {
    const rooms = reservation.rooms.length > 0 ? reservation.rooms.map((entry) => `Room ${entry.room.number}`).join(", ") : "Unassigned";
    const dates = `${formatShortDate(reservation.arrivalDate)} → ${formatShortDate(reservation.departureDate)}`;
    return withAmount
      ? `${rooms} · ${dates} · ${formatCurrency(reservation.grandTotal, reservation.currency ?? "NGN")}`
      : `${rooms} · ${dates}`;
  };

  const reservationRow = (reservation: Reservation, withAmount: boolean, placement: QueueRowPlacement) => (
    <QueueRow
      placement={placement}
      name={fullName(reservation.primaryGuest)}
      number={reservation.confirmationCode}
      meta={reservationMeta(reservation, withAmount)}
      status={reservation.status}
      actions={withAmount ? (reservation.status === "CONFIRMED" ? checkInButton(reservation) : undefined) : checkInButton(reservation)}
    />
  );

  const stayRow = (stay: Stay, dueOutTab: boolean, placement: QueueRowPlacement) => (
    <QueueRow
      placement={placement}
      name={fullName(stay.primaryGuest)}
      number={stay.stayNumber}
      meta={`Room ${stay.room.number} · Departs ${formatShortDate(stay.scheduledDeparture)}`}
      status={dueOutTab ? "DUE_OUT" : stay.status}
      actions={
        <>
          <Button variant="outline" size="sm" disabled={!live} onClick={() => void openFolio(stay.id)}>
            <Receipt aria-hidden="true" />
            Folio
          </Button>
          {can("stays.check_out") && (
            <Button size="sm" disabled={!live} onClick={() => void openFolio(stay.id, "CHECK_OUT")}>
              <LogOut aria-hidden="true" />
              Check out
            </Button>
          )}
        </>
      }
    />
  );

  /** The selected queue tab's rows, drawn as the list scrolls to them. */
  const queueList = (label: string, emptyTitle: string, icon: LucideIcon, renderEntry: (entry: QueueEntry, placement: QueueRowPlacement) => ReactNode) => (
    <QueueList
      label={label}
      emptyTitle={emptyTitle}
      icon={icon}
      count={queueEntries.length}
      rowKey={(index) => entryKey(queueEntries[index]!)}
      renderRow={(index, placement) => renderEntry(queueEntries[index]!, placement)}
    />
  );

  const tabCounts: Record<FrontDeskTab, number> = {
    CALENDAR: data.reservations.length + inHouse.length,
    RESERVATIONS: data.reservations.length + pending.length,
    ROOMS: data.rooms.length,
    ARRIVALS: arrivals.length + pending.length,
    IN_HOUSE: inHouse.length,
    DEPARTURES: dueOut.length,
  };

  function renderTab() {
    switch (tab) {
      case "CALENDAR":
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
                <Button variant="outline" size="sm" onClick={() => setCalendarOffset((offset) => offset - 7)}>
                  Previous
                </Button>
                <Button variant="outline" size="sm" onClick={() => setCalendarOffset(0)}>
                  Today
                </Button>
                <Button variant="outline" size="sm" onClick={() => setCalendarOffset((offset) => offset + 7)}>
                  Next
                </Button>
              </div>
            </div>
            <ReservationCalendar data={data} pending={pending} offset={calendarOffset} />
          </section>
        );
      case "RESERVATIONS":
        return queueList("Reservations", "No reservations found.", ListChecks, (entry, placement) =>
          entry.kind === "PENDING"
            ? pendingRow(entry.request, "Room ", "Needs review", placement)
            : entry.kind === "RESERVATION"
              ? reservationRow(entry.reservation, true, placement)
              : null,
        );
      case "ROOMS":
        return (
          <RoomBoard
            data={data}
            search={search}
            live={live}
            saving={saving}
            canChange={can("rooms.change_status")}
            chosen={chosenStatuses}
            onChoose={(roomId, status) => setChosenStatuses((current) => ({ ...current, [roomId]: status }))}
            onSave={(roomId, number, status) =>
              void runFrontDeskAction({ kind: "ROOM_STATUS", resourceId: roomId, payload: { status } }, `Room ${number} status updated.`)
            }
          />
        );
      case "ARRIVALS":
        return queueList("Arrivals", "No confirmed arrivals found.", LogIn, (entry, placement) =>
          entry.kind === "PENDING"
            ? pendingRow(entry.request, "Rooms ", "Review in Overview", placement)
            : entry.kind === "RESERVATION"
              ? reservationRow(entry.reservation, false, placement)
              : null,
        );
      case "IN_HOUSE":
        return queueList("In-house guests", "No guests are currently in house.", UserCheck, (entry, placement) =>
          entry.kind === "STAY" ? stayRow(entry.stay, false, placement) : null,
        );
      case "DEPARTURES":
        return queueList("Departures", "No departures are due today.", DoorOpen, (entry, placement) =>
          entry.kind === "STAY" ? stayRow(entry.stay, true, placement) : null,
        );
    }
  }

  const folioAccess = folioPermissions(permissions);
  const checkInReservation =
    dialog.kind === "CHECK_IN" ? data.reservations.find((reservation) => reservation.id === dialog.reservationId) : undefined;

  return (
    <div className="flex flex-col gap-4">
      {!live && (
        <div role="note" className="flex items-start gap-2 rounded-md border border-warning/30 bg-warning/10 px-3 py-2 text-sm text-warning">
          <RefreshCw className="mt-0.5 size-4 shrink-0" aria-hidden="true" />
          <p>
            <strong>Offline operations.</strong> Rooms and guest queues reflect the last cloud snapshot. New reservation requests can be
            saved locally; check-in, checkout, room changes, and financial confirmations wait for a live connection.
          </p>
        </div>
      )}
      {booking !== null && (
        <div role="status" className="flex flex-wrap items-center gap-3 rounded-md border border-success/30 bg-success/10 px-4 py-3 text-success">
          <CalendarPlus className="size-5 shrink-0" aria-hidden="true" />
          <div className="min-w-0 flex-1">
            <p className="text-sm font-semibold">
              {booking.state === "SYNCED" ? "Reservation confirmed" : "Reservation saved on this workstation"}
            </p>
            <p className="text-sm">
              {booking.reference} · {fullName(booking.guest)} · Room {booking.roomNumbers.join(", ")}
            </p>
          </div>
          <Button variant="outline" size="sm" onClick={printAcknowledgement}>
            <Printer aria-hidden="true" />
            Print acknowledgement
          </Button>
        </div>
      )}
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        <KpiTile label="Available rooms" value={availableRooms} />
        <KpiTile label="Arrivals" value={arrivals.length + pending.length} />
        <KpiTile label="In house" value={inHouse.length} />
        <KpiTile label="Due out today" value={dueOut.length} />
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <div role="group" aria-label="Front desk queues" className="flex flex-wrap gap-2">
          {FRONT_DESK_TABS.map((entry) => {
            const Icon = TAB_ICONS[entry];
            return (
              <Button
                key={entry}
                size="sm"
                variant={entry === tab ? "default" : "outline"}
                aria-pressed={entry === tab}
                onClick={() => setTab(entry)}
              >
                <Icon aria-hidden="true" />
                <span className="capitalize">{entry.replaceAll("_", " ").toLowerCase()}</span>
                <Badge variant="outline" className="h-5 px-1.5 tabular-nums">
                  {tabCounts[entry]}
                </Badge>
              </Button>
            );
          })}
        </div>
        {can("reservations.create") && (
          <Button
            className="ml-auto"
            onClick={() => {
              setActionError(null);
              setDialog({ kind: "NEW_BOOKING" });
            }}
          >
            <CalendarPlus aria-hidden="true" />
            New reservation
          </Button>
        )}
      </div>
      {actionError !== null && dialog.kind === "NONE" && (
        <p role="alert" className="rounded-md border border-destructive/30 bg-destructive/10 px-3 py-2 text-sm text-destructive">
          {actionError}
        </p>
      )}
      {folioWarning !== null && dialog.kind === "NONE" && (
        <p role="status" className="rounded-md border border-warning/30 bg-warning/10 px-3 py-2 text-sm text-warning">
          {folioWarning}
        </p>
      )}
      {renderTab()}
      {dialog.kind === "NEW_BOOKING" && (
        <Modal title="New reservation" onClose={() => setDialog({ kind: "NONE" })}>
          <NewReservationDialog
            data={data}
            pendingReservations={pending}
            currency={currency}
            error={actionError}
            saving={saving}
            onSubmit={(payload) => void createReservation(payload)}
            onClose={() => setDialog({ kind: "NONE" })}
          />
        </Modal>
      )}
      {dialog.kind === "CHECK_IN" && (
        <Modal title="Check in guest" onClose={() => setDialog({ kind: "NONE" })}>
          {checkInReservation === undefined ? (
            <p className="text-sm text-muted-foreground">
              This reservation is no longer in the front-desk snapshot. It may have been checked in or changed elsewhere.
            </p>
          ) : (
            <CheckInDialog
              reservation={checkInReservation}
              rooms={data.rooms}
              paymentMethods={data.paymentMethods}
              currency={currency}
              error={actionError}
              saving={saving}
              onSubmit={(action) => void runFrontDeskAction(action, "Guest checked in and room opened.")}
              onClose={() => setDialog({ kind: "NONE" })}
            />
          )}
        </Modal>
      )}
      {dialog.kind === "FOLIO" && (
        <Modal title="Guest folio" onClose={() => setDialog({ kind: "NONE" })}>
          {folioLoading ? (
            <p role="status" className="flex items-center gap-2 text-sm text-muted-foreground">
              <RefreshCw className="size-4 animate-spin motion-reduce:animate-none" aria-hidden="true" /> Loading verified folio…
            </p>
          ) : folioError !== null || detail === null ? (
            <p role="alert" className="rounded-md border border-destructive/30 bg-destructive/10 px-3 py-2 text-sm text-destructive">
              {folioError ?? "The folio could not be loaded."}
            </p>
          ) : (
            <GuestFolioDialog
              detail={detail}
              data={data}
              currency={currency}
              currentUserId={currentUserId}
              {...folioAccess}
              section={dialog.section}
              setSection={(section) => setDialog({ ...dialog, section })}
              saving={saving}
              error={actionError}
              warning={folioWarning}
              onAction={(action, notice) => runFrontDeskAction(action, notice, true)}
              onPrint={printBill}
            />
          )}
        </Modal>
      )}
    </div>
  );
}

interface RoomBoardProps {
  data: FrontDeskData;
  search: string;
  live: boolean;
  saving: boolean;
  canChange: boolean;
  chosen: Record<string, string>;
  onChoose: (roomId: string, status: string) => void;
  onSave: (roomId: string, number: string, status: string) => void;
}

function RoomBoard({ data, search, live, saving, canChange, chosen, onChoose, onSave }: RoomBoardProps) {
  const rooms = data.rooms.filter((room) =>
    matches([room.number, room.name ?? "", room.floor ?? "", room.roomType.name, room.currentStatus].join(" "), search),
  );
  if (rooms.length === 0)
    return <QueueList label="Rooms" emptyTitle="No rooms match." icon={BedDouble} count={0} rowKey={String} renderRow={() => null} />;
  return (
    <div role="list" aria-label="Rooms" className="grid grid-cols-1 gap-3 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4">
      {rooms.map((room) => {
        const shown = chosen[room.id] ?? room.currentStatus;
        return (
          <article role="listitem" aria-label={`Room ${room.number}`} key={room.id} className="flex flex-col gap-2 rounded-lg border bg-card p-4 text-card-foreground">
            <div className="flex items-start justify-between gap-2">
              <div>
                <p className="text-lg font-semibold">Room {room.number}</p>
                <p className="text-xs text-muted-foreground">
                  {room.roomType.name}
                  {room.floor !== undefined && room.floor !== null && room.floor !== "" ? ` · Floor ${room.floor}` : ""}
                </p>
              </div>
              <StatusBadge status={room.currentStatus} />
            </div>
            <p className="flex items-center gap-1 text-xs text-muted-foreground">
              <BedDouble className="size-3.5" aria-hidden="true" /> Capacity {room.capacity ?? "—"}
            </p>
            {canChange && (
              <div className="flex gap-2">
                <select
                  aria-label={`Status of room ${room.number}`}
                  className={FIELD_CLASS + " h-8"}
                  value={shown}
                  disabled={!live || saving}
                  onChange={(event) => onChoose(room.id, event.target.value)}
                >
                  {!(ROOM_STATUSES as readonly string[]).includes(shown) && <option value={shown}>{shown.replaceAll("_", " ")}</option>}
                  {ROOM_STATUSES.map((status) => (
                    <option key={status} value={status}>
                      {status.replaceAll("_", " ")}
                    </option>
                  ))}
                </select>
                <Button size="sm" disabled={!live || saving || shown === room.currentStatus} onClick={() => onSave(room.id, room.number, shown)}>
                  Save
                </Button>
              </div>
            )}
          </article>
        );
      })}
    </div>
  );
}
