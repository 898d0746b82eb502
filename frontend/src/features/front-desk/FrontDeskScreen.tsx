import { useState } from "react";
import { Modal } from "../../components/ui/Modal";
import { isolate } from "../../lib/bidi";
import { localDayKey } from "../operations/calendar-days";
import type { FrontDeskData, SnapshotSource } from "../operations/operations-schemas";
import { GuestBillDocument, ReservationAcknowledgementDocument } from "../printing";
import { CheckInDialog } from "./CheckInDialog";
import { useFolioDialog } from "./folio-dialog-state";
import { FolioModal } from "./FolioModal";
import { useFrontDeskAction } from "./front-desk-action";
import { useDeskActivity, type FrontDeskTab } from "./front-desk-activity";
import { useFrontDeskPrinting } from "./front-desk-printing";
import { useFrontDeskSnapshot } from "./front-desk-snapshot";
import { BookingBanner, DeskFigures, DeskTabBar, OfflineNote } from "./FrontDeskHeader";
import { ArrivalsList, ReservationsList, StaysList } from "./FrontDeskQueues";
import { NewReservationDialog } from "./NewReservationDialog";
import { usePendingReservations } from "./pending-reservations-state";
import type { QueueRowActions } from "./queue-rows";
import { ReservationCalendarSection } from "./ReservationCalendar";
import { RoomBoard } from "./RoomBoard";
import { checkInRoomChoices } from "./room-availability";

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
  const [chosenStatuses, setChosenStatuses] = useState<Record<string, string>>({});
  const [calendarOffset, setCalendarOffset] = useState(0);
  const activity = useDeskActivity();
  const { dialog, setDialog, saving, actionError, setActionError } = activity;
  const reservations = usePendingReservations({ data, activity, onNotice, onReload });
  const { pending, holdingRequests, booking } = reservations;
  const folio = useFolioDialog({ activity, currency });
  const runFrontDeskAction = useFrontDeskAction({ activity, folio, onNotice, onReload });
  const printing = useFrontDeskPrinting(activity);
  const { inHouse, arrivals, dueOut, availableRooms, queueEntries, tabCounts } = useFrontDeskSnapshot(data, pending, search, tab);

  const live = source === "CLOUD";
  const can = (permission: string) => permissions.includes(permission);
  const rowActions: QueueRowActions = {
    live,
    canCheckIn: can("stays.check_in"),
    canCheckOut: can("stays.check_out"),
    onCheckIn: (reservationId) => {
      setActionError(null);
      setDialog({ kind: "CHECK_IN", reservationId });
    },
    onOpenFolio: (stayId, section) => void folio.openFolio(stayId, section),
  };

  // The queue lists are called, not mounted as elements of their own: every
  // queue tab is then the same list in the page, which keeps its place and
  // its measured rows when the clerk changes tab instead of starting again.
  function renderTab() {
    switch (tab) {
      case "CALENDAR":
        return (
          <ReservationCalendarSection
            data={data}
            pending={pending}
            sent={reservations.sentNotShown}
            offset={calendarOffset}
            onOffset={setCalendarOffset}
          />
        );
      case "RESERVATIONS":
        return ReservationsList({ entries: queueEntries, data, actions: rowActions });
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
        return ArrivalsList({ entries: queueEntries, data, actions: rowActions });
      case "IN_HOUSE":
        return StaysList({ entries: queueEntries, actions: rowActions, dueOut: false });
      case "DEPARTURES":
        return StaysList({ entries: queueEntries, actions: rowActions, dueOut: true });
    }
  }

  const checkInReservation =
    dialog.kind === "CHECK_IN" ? data.reservations.find((reservation) => reservation.id === dialog.reservationId) : undefined;

  return (
    <div className="flex flex-col gap-4">
      {!live && <OfflineNote />}
      {booking !== null && <BookingBanner booking={booking} onPrint={() => printing.printAcknowledgement(booking)} />}
      <DeskFigures availableRooms={availableRooms} arrivals={arrivals.length + pending.length} inHouse={inHouse.length} dueOut={dueOut.length} />
      <DeskTabBar
        tab={tab}
        counts={tabCounts}
        onTab={setTab}
        onNewReservation={
          can("reservations.create")
            ? () => {
                setActionError(null);
                setDialog({ kind: "NEW_BOOKING" });
              }
            : null
        }
      />
      {actionError !== null && dialog.kind === "NONE" && (
        <p role="alert" className="rounded-md border border-destructive/30 bg-destructive/10 px-3 py-2 text-sm text-destructive">
          {actionError}
        </p>
      )}
      {folio.folioWarning !== null && dialog.kind === "NONE" && (
        <p role="status" className="rounded-md border border-warning/30 bg-warning/10 px-3 py-2 text-sm text-warning">
          {folio.folioWarning}
        </p>
      )}
      {renderTab()}
      {dialog.kind === "NEW_BOOKING" && (
        <Modal title="New reservation" onClose={reservations.discardBooking}>
          <NewReservationDialog
            data={data}
            pendingReservations={holdingRequests}
            currency={currency}
            error={actionError}
            saving={saving}
            onSubmit={(payload) => void reservations.createReservation(payload)}
            onClose={reservations.discardBooking}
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
        <FolioModal
          stayId={dialog.stayId}
          section={dialog.section}
          onSection={(section) => setDialog({ ...dialog, section })}
          folio={folio}
          data={data}
          currency={currency}
          currentUserId={currentUserId}
          permissions={permissions}
          saving={saving}
          actionError={actionError}
          pendingReservations={holdingRequests}
          onAction={(action, notice) => runFrontDeskAction(action, notice, true)}
          onPrint={() => printing.printBill(folio.detail)}
        />
      )}
      {printing.billToPrint !== null && <GuestBillDocument hotelName={propertyName} currency={currency} detail={printing.billToPrint} />}
      {printing.acknowledgementToPrint !== null && (
        <ReservationAcknowledgementDocument booking={printing.acknowledgementToPrint} currency={currency} hotelName={propertyName} />
      )}
    </div>
  );
}
