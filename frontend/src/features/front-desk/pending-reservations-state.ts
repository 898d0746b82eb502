import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { API_BASE_URL } from "../../lib/api-base-url";
import { onOutboxSynced } from "../../lib/cloud-state";
import { getDesktopOutbox, type OutboxOperation } from "../../lib/status-commands";
import { withClientReference } from "../operations/client-reference";
import { submitOperationalMutation } from "../operations/operations-commands";
import type { FrontDeskData, OperationalMutationInput } from "../operations/operations-schemas";
import type { DeskActivity } from "./front-desk-activity";
import { frontDeskErrorText } from "./front-desk-format";
import {
  buildLocalBooking,
  localReference,
  pendingReservationFromOutbox,
  requestOfBooking,
  requestsNotInSnapshot,
  requestsSent,
  type LocalBooking,
  type PendingReservation,
  type ReservationPayload,
} from "./pending-reservations";

/** The alert when the sync turned reservation requests queued here into conflicts. */
export function refusedReservationsText(operationIds: readonly string[]): string {
  const one = operationIds.length === 1;
  const references = operationIds.map(localReference).join(", ");
  return `${one ? "Reservation request" : "Reservation requests"} ${references} ${one ? "was" : "were"} refused by the cloud during sync. Review ${one ? "it" : "them"} in Pending and conflicted work on the Overview.`;
}

export interface PendingReservationsState {
  /** The reservation requests the outbox holds. */
  pending: PendingReservation[];
  /** Requests sent to the cloud that the snapshot does not show yet. */
  sentNotShown: PendingReservation[];
  /** Every local request that holds a room: waiting in the outbox, or sent and not in the snapshot yet. */
  holdingRequests: PendingReservation[];
  /** The booking saved during this visit, for the banner. */
  booking: LocalBooking | null;
  createReservation: (payload: ReservationPayload) => Promise<void>;
  /** Closes the reservation dialog; its request is dropped and the next one is new. */
  discardBooking: () => void;
}

interface PendingReservationsInput {
  data: FrontDeskData;
  activity: DeskActivity;
  onNotice: (notice: string | null) => void;
  onReload: () => Promise<void>;
}

/**
 * The reservation requests saved on this workstation and what became of
 * them: listed from the outbox, told after each sync run (sent, or refused
 * by the cloud), and holding their rooms until a snapshot shows the bookings
 * made from them.
 */
export function usePendingReservations({ data, activity, onNotice, onReload }: PendingReservationsInput): PendingReservationsState {
  const { alive, setActionError, setDialog, setSaving } = activity;
  const [pending, setPending] = useState<PendingReservation[]>([]);
  // Requests that left the outbox for the cloud (or were confirmed by it at
  // once): they hold their rooms until a snapshot shows their bookings.
  const [sent, setSent] = useState<PendingReservation[]>([]);
  const [booking, setBooking] = useState<LocalBooking | null>(null);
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
  }, [takeListing, alive]);

  useEffect(() => {
    // A failure to list the outbox only means no local requests are shown.
    refreshPendingReservations().catch(() => undefined);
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
    [takeListing, alive, setActionError],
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

  const sentNotShown = useMemo(() => requestsNotInSnapshot(sent, data), [sent, data]);
  const holdingRequests = useMemo(() => (sentNotShown.length === 0 ? pending : [...pending, ...sentNotShown]), [pending, sentNotShown]);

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

  function discardBooking() {
    unconfirmedBooking.current = null;
    setDialog({ kind: "NONE" });
  }

  return { pending, sentNotShown, holdingRequests, booking, createReservation, discardBooking };
}
