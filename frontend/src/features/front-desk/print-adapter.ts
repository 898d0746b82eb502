import type { FrontDeskDetail } from "../operations/operations-schemas";
import type { LocalBooking } from "./pending-reservations";

/**
 * The front desk's two print requests. Until the receipt printing module is
 * part of this build they take its "not available" path: they reject with a
 * sentence the screen shows, never with an unhandled error. Point these two
 * functions at the printing module once it is in.
 */
export const PRINTING_NOT_AVAILABLE = "Receipt printing is not available on this workstation yet.";

export async function printGuestBill(_detail: FrontDeskDetail, _currency: string): Promise<void> {
  throw new Error(PRINTING_NOT_AVAILABLE);
}

export async function printReservationAcknowledgement(_booking: LocalBooking, _propertyName: string): Promise<void> {
  throw new Error(PRINTING_NOT_AVAILABLE);
}
