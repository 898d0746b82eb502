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
import { Fragment, useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { FIELD_CLASS } from "../../components/ui/field";
import { Modal } from "../../components/ui/Modal";
import { API_BASE_URL } from "../../lib/api-base-url";
import { isolate } from "../../lib/bidi";
import { onOutboxSynced } from "../../lib/cloud-state";
import { getDesktopOutbox, type OutboxOperation } from "../../lib/status-commands";
import {
  loadFrontDeskDetail,
  submitFrontDeskAction,
  submitOperationalMutation,
} from "../operations/operations-commands";
import { withClientReference } from "../operations/client-reference";
import type {
  FrontDeskActionInput,
  FrontDeskData,
  FrontDeskDetail,
  OperationalMutationInput,
  Reservation,
  SnapshotSource,
  Stay,
} from "../operations/operations-schemas";
import { CheckInDialog } from "./CheckInDialog";
import { localDayKey } from "../operations/calendar-days";
import { addsFolioLine, certainlyNotApplied, FOLIO_UNREAD_TEXT, linePosted, lineVerdictText, refusedByCloud } from "./folio-outcome";
import { lineSettled, withLineReference } from "./folio-line-references";
import { formatCurrency, formatShortDate, frontDeskErrorText, fullName, isToday } from "./front-desk-format";
import { KpiTile, QueueList, QueueRow, StatusBadge, type QueueRowPlacement } from "./front-desk-parts";
import { GuestFolioDialog, folioPermissions, type FolioSection } from "./GuestFolioDialog";
import { NewReservationDialog } from "./NewReservationDialog";
import {
  buildLocalBooking,
  localReference,
  pendingReservationFromOutbox,
  requestsNotInSnapshot,
  requestOfBooking,
  requestsSent,
  roomNumberOf,
  type LocalBooking,
  type PendingReservation,
  type ReservationPayload,
} from "./pending-reservations";
import { acknowledgedBookingOf, guestBillOf } from "./print-adapter";
import {
  FRONT_DESK_SECTION_ID,
  GuestBillDocument,
  ReservationAcknowledgementDocument,
  frontDeskDocumentSettled,
  printFailureText,
  printReceiptSection,
  type AcknowledgedBooking,
  type GuestBillDetail,
} from "../printing";
import { ReservationCalendar } from "./ReservationCalendar";
import { checkInRoomChoices } from "./room-availability";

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

interface UnconfirmedFolioAction {
  stayId: string;
  action: FrontDeskActionInput;
  /** The folio as it was before the action, when one was loaded. */
  before: FrontDeskDetail | null;
}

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
  onNotice: (notice: string | null) => void;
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
  // Requests that left the outbox for the cloud (or were confirmed by it at
  // once): they hold their rooms until a snapshot shows their bookings.
  const [sent, setSent] = useState<PendingReservation[]>([]);
  const [booking, setBooking] = useState<LocalBooking | null>(null);
  // The documents to print, kept in the page under the shared section id.
  const [billToPrint, setBillToPrint] = useState<GuestBillDetail | null>(null);
  const [acknowledgementToPrint, setAcknowledgementToPrint] = useState<AcknowledgedBooking | null>(null);
  const [calendarOffset, setCalendarOffset] = useState(0);
  // A success notice of a folio action, shown inside the folio dialog.
  const [folioNotice, setFolioNotice] = useState<string | null>(null);
  // An action on a folio that the cloud did not confirm and that could not be checked yet.
  const [folioCheck, setFolioCheck] = useState<UnconfirmedFolioAction | null>(null);
  // Raised to start the folio's forms afresh once a line they sent is found posted.
  const [formEpoch, setFormEpoch] = useState(0);
  const alive = useRef(true);
  const dialogRef = useRef(dialog);
  dialogRef.current = dialog;
  const detailRef = useRef(detail);
  detailRef.current = detail;
  const folioCheckRef = useRef(folioCheck);
  function rememberFolioCheck(check: UnconfirmedFolioAction | null) {
    folioCheckRef.current = check;
    setFolioCheck(check);
  }
  // Raised whenever a folio is opened, closed or read again: an answer
  // carrying an older ticket belongs to a folio no longer on screen.
  const folioTicket = useRef(0);
  // The reservation last sent without a confirmation, with what it held.
  const unconfirmedBooking = useRef<{ signature: string; mutation: OperationalMutationInput } | null>(null);
  const pendingRef = useRef(pending);
  pendingRef.current = pending;
  const bookingRef = useRef(booking);
  bookingRef.current = booking;
  const reloadRef = useRef(onReload);
  reloadRef.current = onReload;
  const noticeRef = useRef(onNotice);
  noticeRef.current = onNotice;
  // Reservation requests queued on this screen, so a refusal during a later sync is told here.
  const queuedHere = useRef(new Set<string>());

  const live = source === "CLOUD";
  const can = (permission: string) => permissions.includes(permission);

  // The outbox listing runs off the window's thread: a listing asked for
  // before a sync run settled rows may answer after the run's own list, and
  // must not bring the settled requests back.
  const outboxListing = useRef(0);

  /** Takes an outbox listing: its reservation requests, and those it no longer holds as sent. */
  const takeListing = useCallback((operations: readonly OutboxOperation[]) => {
    const listed = operations.flatMap((operation) => pendingReservationFromOutbox(operation) ?? []);
    const left = requestsSent(pendingRef.current, listed);
    if (left.length > 0) setSent((current) => [...current, ...left]);
    pendingRef.current = listed;
    setPending(listed);
  }, []);

  const refreshPendingReservations = useCallback(async () => {
    const ticket = ++outboxListing.current;
    const operations = await getDesktopOutbox();
    if (!alive.current || ticket !== outboxListing.current) return;
    takeListing(operations);
  }, [takeListing]);

  useEffect(() => {
    alive.current = true;
    // A failure to list the outbox only means no local requests are shown.
    refreshPendingReservations().catch(() => undefined);
    return () => {
      alive.current = false;
    };
  }, [refreshPendingReservations]);

  // After a sync run: rows it sent leave the list at once and the snapshot is
  // read again for the bookings that replace them; requests queued here that
  // the cloud refused are reported where the clerk made them.
  useEffect(
    () =>
      onOutboxSynced((operations) => {
        if (!alive.current) return;
        outboxListing.current++;
        const remaining = new Map(operations.map((operation) => [operation.operationId, operation]));
        const leftOutbox =
          pendingRef.current.some((request) => !remaining.has(request.operationId)) ||
          [...queuedHere.current].some((operationId) => !remaining.has(operationId));
        const refused: string[] = [];
        for (const operationId of queuedHere.current) {
          const row = remaining.get(operationId);
          if (row === undefined || row.status === "CONFLICT") queuedHere.current.delete(operationId);
          if (row?.status === "CONFLICT") refused.push(operationId);
        }
        takeListing(operations);
        if (refused.length > 0) {
          const shown = bookingRef.current;
          if (shown !== null && refused.includes(shown.operationId)) setBooking(null);
          noticeRef.current(null);
          setActionError(refusedReservationsText(refused));
        }
        if (leftOutbox) void reloadRef.current().catch(() => undefined);
      }),
    [takeListing],
  );

  // A request this screen saved locally shows its cloud reference as soon as
  // the reloaded snapshot holds the booking made from it.
  useEffect(() => {
    if (booking === null || booking.state !== "QUEUED") return;
    const reference = booking.clientReference ?? booking.operationId;
    const confirmed = data.reservations.find((reservation) => reservation.clientReference === reference);
    if (confirmed === undefined) return;
    setBooking({ ...booking, state: "SYNCED", reference: confirmed.confirmationCode });
    onNotice(`Reservation ${confirmed.confirmationCode} confirmed by the cloud.`);
  }, [booking, data, onNotice]);

  // Derived once per snapshot (and per outbox read), not per keystroke or render.
  const inHouse = useMemo(() => data.stays.filter((stay) => stay.status === "IN_HOUSE"), [data.stays]);
  const arrivals = useMemo(
    () => data.reservations.filter((r) => r.status === "CONFIRMED" || r.status === "PENDING"),
    [data.reservations],
  );
  const dueOut = useMemo(() => inHouse.filter((stay) => isToday(stay.scheduledDeparture)), [inHouse]);
  const availableRooms = useMemo(() => data.rooms.filter((room) => room.currentStatus === "AVAILABLE").length, [data.rooms]);
  const sentNotShown = useMemo(() => requestsNotInSnapshot(sent, data), [sent, data]);
  // Every local request that holds a room: waiting in the outbox, or sent and not in the snapshot yet.
  const holdingRequests = useMemo(() => (sentNotShown.length === 0 ? pending : [...pending, ...sentNotShown]), [pending, sentNotShown]);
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

  /** Whether an answer for a folio still belongs on screen: the same folio, not closed or replaced since. */
  const folioStillShown = (ticket: number) => alive.current && ticket === folioTicket.current;

  /**
   * Shows a folio read after an action the cloud did not confirm, and says
   * whether the line that action would add is on it. Resolves true when it is
   * (the action took effect after all).
   */
  function showCheckedFolio(after: FrontDeskDetail, check: UnconfirmedFolioAction): boolean {
    setDetail(after);
    rememberFolioCheck(null);
    const { action, before } = check;
    if (!addsFolioLine(action) || before === null) return false;
    const posted = linePosted(action, before, after);
    if (posted) {
      // Confirmed by the folio itself: the next line from that form is new.
      lineSettled(action);
      setFolioNotice(lineVerdictText(action, true, currency));
      // The posted form starts again from the folio as it now stands.
      setFormEpoch((epoch) => epoch + 1);
    } else {
      setFolioWarning(lineVerdictText(action, false, currency));
    }
    return posted;
  }

  /** Reads the folio of an unconfirmed action again; until it can be read, nothing more is sent. */
  async function checkUnconfirmedFolio(check: UnconfirmedFolioAction, ticket: number): Promise<boolean> {
    let after: FrontDeskDetail;
    try {
      after = await loadFrontDeskDetail(API_BASE_URL, check.stayId);
    } catch {
      if (alive.current) {
        rememberFolioCheck(check);
        if (folioStillShown(ticket)) setFolioWarning(FOLIO_UNREAD_TEXT);
      }
      return false;
    }
    if (!folioStillShown(ticket)) {
      if (alive.current) rememberFolioCheck(check);
      return false;
    }
    return showCheckedFolio(after, check);
  }

  /**
   * Sends one action. Resolves true when the cloud accepted it, whatever
   * happens to the refresh after it: a failed refresh is a warning that the
   * screen may be stale, not a failed action (the change is saved).
   */
  async function runFrontDeskAction(form: FrontDeskActionInput, notice: string, keepFolioOpen = false): Promise<boolean> {
    const started = dialogRef.current;
    const ticket = folioTicket.current;
    const before = detailRef.current;
    // A folio line carries the reference its form keeps until the cloud has
    // answered it one way or the other.
    const action = withLineReference(form);
    setSaving(true);
    setActionError(null);
    setFolioWarning(null);
    setFolioNotice(null);
    try {
      try {
        await submitFrontDeskAction(API_BASE_URL, action);
      } catch (failure) {
        setActionError(frontDeskErrorText(failure));
        if (certainlyNotApplied(failure)) {
          lineSettled(action);
          return false;
        }
        const refused = refusedByCloud(failure);
        if (refused) lineSettled(action);
        // Whatever the cloud holds now is shown before anything is offered
        // again: an unconfirmed change may have been applied.
        await onReload().catch(() => undefined);
        if (started.kind === "FOLIO" && keepFolioOpen && folioStillShown(ticket)) {
          if (refused) {
            await loadFolio(started.stayId, ticket, true);
            return false;
          }
          return await checkUnconfirmedFolio({ stayId: started.stayId, action, before }, ticket);
        }
        return false;
      }
      lineSettled(action);
      onNotice(notice);
      // Check-out too: the folio shows the settled stay as the cloud now holds it.
      const staysOnFolio = keepFolioOpen && started.kind === "FOLIO";
      if (staysOnFolio && folioStillShown(ticket)) setFolioNotice(notice);
      const refreshFailures: string[] = [];
      await onReload().catch((failure: unknown) => refreshFailures.push(frontDeskErrorText(failure)));
      if (staysOnFolio) {
        try {
          const reloaded = await loadFrontDeskDetail(API_BASE_URL, started.stayId);
          if (folioStillShown(ticket)) setDetail(reloaded);
        } catch (failure) {
          refreshFailures.push(frontDeskErrorText(failure));
        }
      } else if (alive.current && (started.kind !== "FOLIO" || folioStillShown(ticket))) {
        closeDialog();
      }
      if (refreshFailures.length > 0 && alive.current && (!staysOnFolio || folioStillShown(ticket))) {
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
    // A request sent and not confirmed goes again under the same reference
    // until it is confirmed, changed or the dialog is closed: the cloud then
    // books it once however often "Save reservation" was pressed.
    const signature = JSON.stringify(payload);
    const kept = unconfirmedBooking.current;
    const mutation =
      kept !== null && kept.signature === signature
        ? kept.mutation
        : withClientReference({ kind: "RESERVATION_CREATE", aggregateId: crypto.randomUUID(), payload: { ...payload } });
    unconfirmedBooking.current = { signature, mutation };
    try {
      const result = await submitOperationalMutation(API_BASE_URL, mutation);
      // Confirmed, or queued and the dialog closes: the outbox holds it now.
      if (result.state !== "CONFLICT" && unconfirmedBooking.current?.mutation === mutation) unconfirmedBooking.current = null;
      const sentReference = mutation.payload.clientReference;
      const saved = {
        ...buildLocalBooking(payload, result, data),
        clientReference: typeof sentReference === "string" ? sentReference : result.operationId,
      };
      await refreshPendingReservations().catch(() => undefined);
      if (result.state === "CONFLICT") {
        setActionError(result.message);
        return;
      }
      if (result.state === "QUEUED") queuedHere.current.add(result.operationId);
      if (result.state === "SYNCED") setSent((current) => [...current, requestOfBooking(saved)]);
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

  // Closing the reservation dialog discards its request: the next one is new.
  function discardBooking() {
    unconfirmedBooking.current = null;
    setDialog({ kind: "NONE" });
  }

  function closeDialog() {
    // Whatever is still on its way for the folio now closing is dropped.
    folioTicket.current += 1;
    setDialog({ kind: "NONE" });
  }

  async function openFolio(stayId: string, section: FolioSection = "LEDGER") {
    const ticket = ++folioTicket.current;
    setActionError(null);
    setFolioWarning(null);
    setFolioNotice(null);
    setDetail(null);
    setFolioError(null);
    setFolioLoading(true);
    setDialog({ kind: "FOLIO", stayId, section });
    await loadFolio(stayId, ticket);
  }

  /**
   * Loads the folio on screen; an answer for a folio closed or replaced since
   * is dropped. Resolves true when it landed. A quiet load leaves a failure
   * to the caller and the folio already shown in place.
   */
  async function loadFolio(stayId: string, ticket: number, quiet = false): Promise<boolean> {
    try {
      const loaded = await loadFrontDeskDetail(API_BASE_URL, stayId);
      if (!folioStillShown(ticket)) return false;
      const check = folioCheckRef.current;
      if (check !== null && check.stayId === stayId) showCheckedFolio(loaded, check);
      else setDetail(loaded);
      setFolioError(null);
      return true;
    } catch (failure) {
      if (!quiet && folioStillShown(ticket)) setFolioError(frontDeskErrorText(failure));
      return false;
    } finally {
      if (folioStillShown(ticket)) setFolioLoading(false);
    }
  }

  /** "Reload folio": reads the open folio again, settling an unconfirmed action on it. */
  async function reloadFolio() {
    const current = dialogRef.current;
    if (current.kind !== "FOLIO") return;
    const ticket = ++folioTicket.current;
    setFolioWarning(null);
    setSaving(true);
    try {
      const landed = await loadFolio(current.stayId, ticket, true);
      if (!landed && folioStillShown(ticket)) setFolioWarning(FOLIO_UNREAD_TEXT);
    } finally {
      if (alive.current) setSaving(false);
    }
  }

  // Prints the first front-desk section in the page once the document just
  // set has rendered; a failure goes to the error line, never to an alert.
  async function printFrontDeskSection(fallback: string) {
    try {
      await frontDeskDocumentSettled();
      await printReceiptSection(FRONT_DESK_SECTION_ID);
    } catch (failure) {
      if (alive.current) setActionError(printFailureText(failure, fallback));
    }
  }

  function printAcknowledgement() {
    if (booking === null) return;
    // The bill comes first in the page: clearing it makes the acknowledgement the first section.
    setBillToPrint(null);
    setAcknowledgementToPrint(acknowledgedBookingOf(booking));
    void printFrontDeskSection("The acknowledgement could not be printed.");
  }

  function printBill() {
    if (detail === null) return;
    setBillToPrint(guestBillOf(detail));
    void printFrontDeskSection("The guest bill could not be printed.");
  }

  // "Room 101, Room 102" on the reservations list, "Rooms 101, 102" on arrivals.
  const pendingRoomsText = (request: PendingReservation, prefix: "Room " | "Rooms ") => {
    const numbers = request.rooms.map((room) => roomNumberOf(data, room.roomId));
    return prefix === "Room " ? roomsEach(numbers) : <>Rooms {isolatedList(numbers)}</>;
  };
  const pendingMeta = (request: PendingReservation, prefix: "Room " | "Rooms ") => (
    <>
      {pendingRoomsText(request, prefix)} · {datesOf(request.arrivalDate, request.departureDate)}
    </>
  );

  const pendingRow = (request: PendingReservation, prefix: "Room " | "Rooms ", conflictText: string, placement: QueueRowPlacement) => (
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
    const rooms = reservation.rooms.length > 0 ? roomsEach(reservation.rooms.map((entry) => entry.room.number)) : "Unassigned";
    const dates = datesOf(reservation.arrivalDate, reservation.departureDate);
    return withAmount ? (
      <>
        {rooms} · {dates} · <bdi>{formatCurrency(reservation.grandTotal, reservation.currency ?? "NGN")}</bdi>
      </>
    ) : (
      <>
        {rooms} · {dates}
      </>
    );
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
      meta={
        <>
          Room <bdi>{stay.room.number}</bdi> · Departs <bdi>{formatShortDate(stay.scheduledDeparture)}</bdi>
        </>
      }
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
            <ReservationCalendar data={data} pending={pending} sent={sentNotShown} offset={calendarOffset} />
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
              void runFrontDeskAction({ kind: "ROOM_STATUS", resourceId: roomId, payload: { status } }, `Room ${isolate(number)} status updated.`)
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
              <bdi>{booking.reference}</bdi> · <bdi>{fullName(booking.guest)}</bdi> · Room {isolatedList(booking.roomNumbers)}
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
                <span>{entry.replaceAll("_", " ").toLowerCase()}</span>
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
        <Modal title="New reservation" onClose={discardBooking}>
          <NewReservationDialog
            data={data}
            pendingReservations={holdingRequests}
            currency={currency}
            error={actionError}
            saving={saving}
            onSubmit={(payload) => void createReservation(payload)}
            onClose={discardBooking}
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
              otherRooms={checkInRoomChoices(data, holdingRequests, checkInReservation, localDayKey(new Date()))}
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
        <Modal title="Guest folio" onClose={closeDialog}>
          {folioLoading ? (
            <p role="status" className="flex items-center gap-2 text-sm text-muted-foreground">
              <RefreshCw className="size-4 animate-spin motion-reduce:animate-none" aria-hidden="true" /> Loading verified folio…
            </p>
          ) : folioError !== null || detail === null || detail.summary.stay.id !== dialog.stayId ? (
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
              setSection={(section) => {
                setFolioNotice(null);
                setDialog({ ...dialog, section });
              }}
              saving={saving}
              error={actionError}
              warning={folioWarning}
              notice={folioNotice}
              locked={folioCheck !== null && folioCheck.stayId === dialog.stayId}
              onReloadFolio={() => void reloadFolio()}
              pendingReservations={holdingRequests}
              formEpoch={formEpoch}
              onAction={(action, notice) => runFrontDeskAction(action, notice, true)}
              onPrint={printBill}
            />
          )}
        </Modal>
      )}
      {billToPrint !== null && <GuestBillDocument hotelName={propertyName} currency={currency} detail={billToPrint} />}
      {acknowledgementToPrint !== null && (
        <ReservationAcknowledgementDocument booking={acknowledgementToPrint} currency={currency} hotelName={propertyName} />
      )}
    </div>
  );
}

/** Cloud texts in a list ("101, 102"), each isolated from the others and from the words around. */
function isolatedList(items: readonly string[]): ReactNode {
  return items.map((item, index) => (
    <Fragment key={index}>
      {index > 0 && ", "}
      <bdi>{item}</bdi>
    </Fragment>
  ));
}

/** "Room 101, Room 102". */
function roomsEach(numbers: readonly string[]): ReactNode {
  return numbers.map((number, index) => (
    <Fragment key={index}>
      {index > 0 && ", "}
      Room <bdi>{number}</bdi>
    </Fragment>
  ));
}

/** "17 Dec 2026 → 19 Dec 2026"; a date the page cannot read is shown as the cloud sent it, isolated. */
function datesOf(arrival: string, departure: string): ReactNode {
  return (
    <>
      <bdi>{formatShortDate(arrival)}</bdi> → <bdi>{formatShortDate(departure)}</bdi>
    </>
  );
}

/** The alert when the sync turned reservation requests queued here into conflicts. */
export function refusedReservationsText(operationIds: readonly string[]): string {
  const one = operationIds.length === 1;
  const references = operationIds.map(localReference).join(", ");
  return `${one ? "Reservation request" : "Reservation requests"} ${references} ${one ? "was" : "were"} refused by the cloud during sync. Review ${one ? "it" : "them"} in Pending and conflicted work on the Overview.`;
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
          <article role="listitem" aria-label={`Room ${room.number}`} key={room.id} className="flex min-w-0 flex-col gap-2 rounded-lg border bg-card p-4 text-card-foreground wrap-anywhere">
            <div className="flex items-start justify-between gap-2">
              <div className="min-w-0">
                <p className="text-lg font-semibold">
                  Room <bdi>{room.number}</bdi>
                </p>
                <p className="text-xs text-muted-foreground">
                  <bdi>{room.roomType.name}</bdi>
                  {room.floor !== undefined && room.floor !== null && room.floor !== "" && (
                    <>
                      {" · Floor "}
                      <bdi>{room.floor}</bdi>
                    </>
                  )}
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
                  {!(ROOM_STATUSES as readonly string[]).includes(shown) && <option value={shown}>{isolate(shown.replaceAll("_", " "))}</option>}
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
