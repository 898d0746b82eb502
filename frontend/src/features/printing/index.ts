/**
 * Receipt printing for the other screens.
 *
 * Print a document (failures are shown to the user; the promise never rejects
 * and answers whether the receipt went out):
 *
 *   import { printPosReceipt, printGuestBill, printReservationAcknowledgement } from "../printing";
 *   await printPosReceipt(lastPrintableDocument, catalogue?.hotelName);
 *   await printGuestBill(frontDeskDetail, { hotelName, currency });
 *   await printReservationAcknowledgement(localBooking, { hotelName, currency });
 *
 * Each renders its document off-screen, waits as the screens must (two frames
 * for the POS receipt, 80 ms for the front-desk documents), prints it as
 * 48-column ESC/POS text on the chosen thermal printer (or through the print
 * dialog where raw printing is unavailable), and removes it again. A screen
 * that wants the document in its own page instead renders PosReceiptDocument,
 * GuestBillDocument or ReservationAcknowledgementDocument itself and calls
 * printReceiptSection(id), passing a rejection to reportPrintFailure.
 *
 * ReceiptPrinterSettings is the header's printer button with its dialog.
 */
export { GuestBillDocument, FRONT_DESK_SECTION_ID } from "./GuestBillDocument";
export type { GuestBillCharge, GuestBillDetail } from "./GuestBillDocument";
export { PosReceiptDocument, POS_RECEIPT_SECTION_ID } from "./PosReceiptDocument";
export type { PosPrintableDocument, PrintableDocumentKind } from "./PosReceiptDocument";
export { ReservationAcknowledgementDocument } from "./ReservationAcknowledgementDocument";
export type { AcknowledgedBooking } from "./ReservationAcknowledgementDocument";
export { ReceiptPrinterSettings } from "./ReceiptPrinterSettings";
export { printGuestBill, printPosReceipt, printReservationAcknowledgement } from "./print-documents";
export type { FrontDeskPrintContext } from "./print-documents";
export { printReceiptSection, reportPrintFailure } from "./print-receipt";
