import type { ReactElement } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { GuestBillDocument, type GuestBillDetail } from "./GuestBillDocument";
import { PosReceiptDocument, type PosPrintableDocument } from "./PosReceiptDocument";
import { printSectionElement, reportPrintFailure } from "./print-receipt";
import {
  ReservationAcknowledgementDocument,
  type AcknowledgedBooking,
} from "./ReservationAcknowledgementDocument";

const FRONT_DESK_SETTLE_MS = 80;

function nextAnimationFrame(): Promise<void> {
  return new Promise((resolve) => window.requestAnimationFrame(() => resolve()));
}

function pause(milliseconds: number): Promise<void> {
  return new Promise((resolve) => window.setTimeout(resolve, milliseconds));
}

// Renders the document into a hidden host of its own at the end of the page,
// lets the page settle, prints that very section and removes the host again.
// Failures are shown with reportPrintFailure; the answer says whether the
// receipt went to the printer (or to the print dialog).
async function printRendered(document_: ReactElement, settle: () => Promise<void>): Promise<boolean> {
  const host = document.createElement("div");
  host.dataset.printHost = "";
  document.body.appendChild(host);
  const root = createRoot(host);
  try {
    flushSync(() => root.render(document_));
    await settle();
    const section = host.firstElementChild;
    if (!section) throw new Error("The receipt is not ready to print.");
    await printSectionElement(section);
    return true;
  } catch (failure) {
    reportPrintFailure(failure);
    return false;
  } finally {
    root.unmount();
    host.remove();
  }
}

export interface FrontDeskPrintContext {
  hotelName: string;
  currency: string;
}

/** Prints the POS order receipt of an invoice or payment (or a reprint). */
export function printPosReceipt(document_: PosPrintableDocument, hotelName?: string | null): Promise<boolean> {
  return printRendered(<PosReceiptDocument document={document_} hotelName={hotelName} />, async () => {
    await nextAnimationFrame();
    await nextAnimationFrame();
  });
}

/** Prints the guest bill of a stay from its front-desk detail reply. */
export function printGuestBill(detail: GuestBillDetail, context: FrontDeskPrintContext): Promise<boolean> {
  return printRendered(
    <GuestBillDocument hotelName={context.hotelName} currency={context.currency} detail={detail} />,
    () => pause(FRONT_DESK_SETTLE_MS),
  );
}

/** Prints the acknowledgement of a reservation just saved (queued or synced). */
export function printReservationAcknowledgement(
  booking: AcknowledgedBooking,
  context: FrontDeskPrintContext,
): Promise<boolean> {
  return printRendered(
    <ReservationAcknowledgementDocument booking={booking} currency={context.currency} hotelName={context.hotelName} />,
    () => pause(FRONT_DESK_SETTLE_MS),
  );
}
