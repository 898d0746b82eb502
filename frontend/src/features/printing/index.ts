/**
 * Receipt printing for the other screens.
 *
 * A screen renders its document in its own page (PosReceiptDocument,
 * GuestBillDocument or ReservationAcknowledgementDocument, each a hidden
 * section under its shared id), waits for it to settle (posDocumentSettled,
 * frontDeskDocumentSettled) and prints it with printReceiptSection(id): as
 * 48-column ESC/POS text on the chosen thermal printer, or through the print
 * dialog where raw printing is unavailable. A rejection goes to the screen's
 * own error line as printFailureText(failure, the screen's fallback text),
 * or, when the screen has closed by then, to the workspace's notices
 * (usePrintFailureReport, shown by PrintFailureNotices until dismissed).
 * Because the section stays in the page, the page's whole-window print style
 * prints it too.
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
export {
  PRINT_FAILED_MESSAGE,
  frontDeskDocumentSettled,
  posDocumentSettled,
  printFailureText,
  printReceiptSection,
} from "./print-receipt";
export { PrintFailureNoticeProvider, PrintFailureNotices, usePrintFailureReport } from "./print-failure-notices";
