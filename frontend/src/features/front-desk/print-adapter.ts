import type { AcknowledgedBooking, GuestBillDetail } from "../printing";
import type { FrontDeskDetail } from "../operations/operations-schemas";
import type { LocalBooking } from "./pending-reservations";

/**
 * The front desk's two printable documents, made from the screen's data: the
 * screen keeps them in its page and prints their section.
 */

/** The parts of the folio detail reply the guest bill prints. */
export function guestBillOf(detail: FrontDeskDetail): GuestBillDetail {
  const { summary } = detail;
  return {
    summary: {
      charges: summary.charges,
      payments: summary.payments,
      balance: summary.balance,
      stay: {
        stayNumber: summary.stay.stayNumber,
        primaryGuest: { firstName: summary.stay.primaryGuest.firstName, lastName: summary.stay.primaryGuest.lastName },
        room: { number: summary.stay.room.number },
        folios: summary.stay.folios.map((folio) => ({
          charges: folio.charges.map((charge) => ({
            id: charge.id,
            description: charge.description,
            totalAmount: charge.totalAmount,
            reversalOfId: charge.reversalOfId ?? null,
          })),
        })),
      },
    },
  };
}

/**
 * The just-saved reservation as its acknowledgement prints it. The guest is
 * the payload as sent, so the phone is taken only when it is text.
 */
export function acknowledgedBookingOf(booking: LocalBooking): AcknowledgedBooking {
  const phone = booking.guest.phone;
  return {
    state: booking.state,
    reference: booking.reference,
    guest: {
      firstName: booking.guest.firstName,
      lastName: booking.guest.lastName,
      phone: typeof phone === "string" ? phone : null,
    },
    roomNumbers: [...booking.roomNumbers],
    arrivalDate: booking.arrivalDate,
    departureDate: booking.departureDate,
    adults: booking.adults,
    children: booking.children,
    createdAt: booking.createdAt,
    total: booking.total,
  };
}
