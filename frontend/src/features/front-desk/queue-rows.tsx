import { LogIn, LogOut, Receipt } from "lucide-react";
import { Fragment, type ReactNode } from "react";
import { Button } from "../../components/ui/Button";
import type { FrontDeskData, Reservation, Stay } from "../operations/operations-schemas";
import { formatCurrency, formatShortDate, fullName } from "./front-desk-format";
import { QueueRow, type QueueRowPlacement } from "./front-desk-parts";
import type { FolioSection } from "./GuestFolioDialog";
import { localReference, roomNumberOf, type PendingReservation } from "./pending-reservations";

/** What the rows of the queues may do, and whether they may do it now. */
export interface QueueRowActions {
  live: boolean;
  canCheckIn: boolean;
  canCheckOut: boolean;
  onCheckIn: (reservationId: string) => void;
  onOpenFolio: (stayId: string, section?: FolioSection) => void;
}

/** Cloud texts in a list ("101, 102"), each isolated from the others and from the words around. */
export function isolatedList(items: readonly string[]): ReactNode {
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

interface PendingQueueRowProps {
  request: PendingReservation;
  data: FrontDeskData;
  /** "Room 101, Room 102" on the reservations list, "Rooms 101, 102" on arrivals. */
  prefix: "Room " | "Rooms ";
  conflictText: string;
  placement: QueueRowPlacement;
}

export function PendingQueueRow({ request, data, prefix, conflictText, placement }: PendingQueueRowProps) {
  const numbers = request.rooms.map((room) => roomNumberOf(data, room.roomId));
  const rooms = prefix === "Room " ? roomsEach(numbers) : <>Rooms {isolatedList(numbers)}</>;
  return (
    <QueueRow
      placement={placement}
      name={fullName(request.guest)}
      number={localReference(request.operationId)}
      meta={
        <>
          {rooms} · {datesOf(request.arrivalDate, request.departureDate)}
        </>
      }
      status={request.status === "CONFLICT" ? "SYNC_CONFLICT" : "PENDING_SYNC"}
      actions={<span className="text-xs text-muted-foreground">{request.status === "CONFLICT" ? conflictText : "Awaiting cloud"}</span>}
    />
  );
}

function CheckInButton({ reservation, actions }: { reservation: Reservation; actions: QueueRowActions }) {
  return (
    <Button size="sm" disabled={!actions.live || reservation.status !== "CONFIRMED"} onClick={() => actions.onCheckIn(reservation.id)}>
      <LogIn aria-hidden="true" />
      Check in
    </Button>
  );
}

interface ReservationQueueRowProps {
  reservation: Reservation;
  /** The reservations list shows the amount, and "Check in" only on a confirmed reservation. */
  withAmount: boolean;
  actions: QueueRowActions;
  placement: QueueRowPlacement;
}

export function ReservationQueueRow({ reservation, withAmount, actions, placement }: ReservationQueueRowProps) {
  const rooms = reservation.rooms.length > 0 ? roomsEach(reservation.rooms.map((entry) => entry.room.number)) : "Unassigned";
  const dates = datesOf(reservation.arrivalDate, reservation.departureDate);
  const offersCheckIn = actions.canCheckIn && (!withAmount || reservation.status === "CONFIRMED");
  return (
    <QueueRow
      placement={placement}
      name={fullName(reservation.primaryGuest)}
      number={reservation.confirmationCode}
      meta={
        withAmount ? (
          <>
            {rooms} · {dates} · <bdi>{formatCurrency(reservation.grandTotal, reservation.currency ?? "NGN")}</bdi>
          </>
        ) : (
          <>
            {rooms} · {dates}
          </>
        )
      }
      status={reservation.status}
      actions={offersCheckIn ? <CheckInButton reservation={reservation} actions={actions} /> : undefined}
    />
  );
}

interface StayQueueRowProps {
  stay: Stay;
  /** On the departures list the status reads "due out". */
  dueOut: boolean;
  actions: QueueRowActions;
  placement: QueueRowPlacement;
}

export function StayQueueRow({ stay, dueOut, actions, placement }: StayQueueRowProps) {
  return (
    <QueueRow
      placement={placement}
      name={fullName(stay.primaryGuest)}
      number={stay.stayNumber}
      meta={
        <>
          Room <bdi>{stay.room.number}</bdi> · Departs <bdi>{formatShortDate(stay.scheduledDeparture)}</bdi>
        </>
      }
      status={dueOut ? "DUE_OUT" : stay.status}
      actions={
        <>
          <Button variant="outline" size="sm" disabled={!actions.live} onClick={() => actions.onOpenFolio(stay.id)}>
            <Receipt aria-hidden="true" />
            Folio
          </Button>
          {actions.canCheckOut && (
            <Button size="sm" disabled={!actions.live} onClick={() => actions.onOpenFolio(stay.id, "CHECK_OUT")}>
              <LogOut aria-hidden="true" />
              Check out
            </Button>
          )}
        </>
      }
    />
  );
}
