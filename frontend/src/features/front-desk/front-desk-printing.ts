import { useState } from "react";
import type { FrontDeskDetail } from "../operations/operations-schemas";
import {
  FRONT_DESK_SECTION_ID,
  frontDeskDocumentSettled,
  printFailureText,
  printReceiptSection,
  type AcknowledgedBooking,
  type GuestBillDetail,
} from "../printing";
import type { DeskActivity } from "./front-desk-activity";
import type { LocalBooking } from "./pending-reservations";
import { acknowledgedBookingOf, guestBillOf } from "./print-adapter";

export interface FrontDeskPrinting {
  billToPrint: GuestBillDetail | null;
  acknowledgementToPrint: AcknowledgedBooking | null;
  printAcknowledgement: (booking: LocalBooking | null) => void;
  printBill: (detail: FrontDeskDetail | null) => void;
}

/**
 * The documents to print, kept in the page under the shared section id: the
 * bill comes first in the page, so the first section present is the one
 * just asked for.
 */
export function useFrontDeskPrinting({ alive, setActionError }: DeskActivity): FrontDeskPrinting {
  const [billToPrint, setBillToPrint] = useState<GuestBillDetail | null>(null);
  const [acknowledgementToPrint, setAcknowledgementToPrint] = useState<AcknowledgedBooking | null>(null);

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

  function printAcknowledgement(booking: LocalBooking | null) {
    if (booking === null) return;
    // Clearing the bill makes the acknowledgement the first section.
    setBillToPrint(null);
    setAcknowledgementToPrint(acknowledgedBookingOf(booking));
    void printFrontDeskSection("The acknowledgement could not be printed.");
  }

  function printBill(detail: FrontDeskDetail | null) {
    if (detail === null) return;
    setBillToPrint(guestBillOf(detail));
    void printFrontDeskSection("The guest bill could not be printed.");
  }

  return { billToPrint, acknowledgementToPrint, printAcknowledgement, printBill };
}
