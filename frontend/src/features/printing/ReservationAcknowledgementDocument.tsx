import { formatCalendarDate, formatDateTime, formatMoney } from "./document-format";
import { FRONT_DESK_SECTION_ID } from "./GuestBillDocument";
import { HOTEL_WEB_ADDRESS, MAKER_HUB_ADDRESS, MAKER_LINE } from "./print-settings";

/** The parts of a just-saved reservation the acknowledgement prints. */
export interface AcknowledgedBooking {
  state: "SYNCED" | "QUEUED";
  reference: string;
  guest: { firstName: string; lastName: string; phone?: string | null };
  roomNumbers: string[];
  arrivalDate: string;
  departureDate: string;
  adults: number;
  children: number;
  createdAt: string;
  total: number;
}

export interface ReservationAcknowledgementDocumentProps {
  booking: AcknowledgedBooking;
  currency: string;
  hotelName: string;
}

function guestsText(adults: number, children: number): string {
  const adultText = `${adults} adult${adults === 1 ? "" : "s"}`;
  return children !== 0 ? `${adultText}, ${children} children` : adultText;
}

/** The printable reservation acknowledgement; hidden on screen. */
export function ReservationAcknowledgementDocument({
  booking,
  currency,
  hotelName,
}: ReservationAcknowledgementDocumentProps) {
  const synced = booking.state === "SYNCED";
  return (
    <section id={FRONT_DESK_SECTION_ID} aria-label="Printable reservation acknowledgement">
      <div className="receipt-heading">
        <strong>{hotelName}</strong>
        <span>{HOTEL_WEB_ADDRESS}</span>
        <span>{synced ? "Reservation confirmation" : "Reservation request acknowledgement"}</span>
      </div>
      {booking.state === "QUEUED" && (
        <div className="receipt-warning">PENDING CLOUD SYNC — ROOM NOT YET GUARANTEED</div>
      )}
      <dl className="receipt-meta">
        <div>
          <dt>Reference</dt>
          <dd>{booking.reference}</dd>
        </div>
        <div>
          <dt>Guest</dt>
          <dd>{`${booking.guest.firstName} ${booking.guest.lastName}`}</dd>
        </div>
        <div>
          <dt>Phone</dt>
          <dd>{booking.guest.phone || "—"}</dd>
        </div>
        <div>
          <dt>Room</dt>
          <dd>{booking.roomNumbers.join(", ")}</dd>
        </div>
        <div>
          <dt>Arrival</dt>
          <dd>{formatCalendarDate(booking.arrivalDate)}</dd>
        </div>
        <div>
          <dt>Departure</dt>
          <dd>{formatCalendarDate(booking.departureDate)}</dd>
        </div>
        <div>
          <dt>Guests</dt>
          <dd>{guestsText(booking.adults, booking.children)}</dd>
        </div>
        <div>
          <dt>Recorded</dt>
          <dd>{formatDateTime(booking.createdAt)}</dd>
        </div>
      </dl>
      <div className="receipt-total">
        <span>Expected stay total</span>
        <strong>{formatMoney(currency, booking.total)}</strong>
      </div>
      <div className="receipt-footer">
        {synced
          ? "Reservation confirmed. Please retain this document."
          : "We will confirm room availability when this workstation reconnects."}
        <div>{MAKER_LINE}</div>
        <div>{MAKER_HUB_ADDRESS}</div>
      </div>
    </section>
  );
}
