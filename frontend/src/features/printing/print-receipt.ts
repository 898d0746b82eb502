import { listThermalPrinters, printThermalReceipt } from "./printer-commands";
import { receiptSectionToLines } from "./receipt-layout";

/** The longest time the fallback print frame stays in the page. */
export const PRINT_FRAME_LIFETIME_MS = 60_000;
const PRINT_FRAME_DELAY_MS = 80;

const FRAME_STYLE =
  "@page{size:80mm auto;margin:0}html,body{margin:0;width:80mm}body{padding:4mm;font:10px/1.35 monospace}" +
  "table{width:100%}.receipt-heading,.receipt-footer{text-align:center}" +
  ".receipt-meta div,.receipt-total{display:flex;justify-content:space-between}dd{margin:0}" +
  "th,td{text-align:left}th:not(:first-child),td:not(:first-child){text-align:right}";

export const RECEIPT_NOT_READY_MESSAGE = "The receipt is not ready to print.";
export const PRINT_DOCUMENT_FAILED_MESSAGE = "The print document could not be created.";

/**
 * Prints the section through a hidden frame sized for 80 mm paper and the
 * web view's own print dialog: the way out when raw printing is unavailable.
 */
export function printWithFrame(section: Element): void {
  const frame = document.createElement("iframe");
  frame.setAttribute("aria-hidden", "true");
  frame.setAttribute("style", "position:fixed;width:0;height:0;border:0");
  document.body.appendChild(frame);
  const frameDocument = frame.contentDocument;
  const frameWindow = frame.contentWindow;
  if (!frameDocument || !frameWindow) {
    frame.remove();
    throw new Error(PRINT_DOCUMENT_FAILED_MESSAGE);
  }
  frameDocument.open();
  frameDocument.write(
    `<!doctype html><html><head><meta charset="utf-8"><title>Receipt</title><style>${FRAME_STYLE}` +
      `</style></head><body>${section.outerHTML}</body></html>`,
  );
  frameDocument.close();
  const remove = () => frame.remove();
  frameWindow.addEventListener("afterprint", remove, { once: true });
  window.setTimeout(remove, PRINT_FRAME_LIFETIME_MS);
  window.setTimeout(() => frameWindow.print(), PRINT_FRAME_DELAY_MS);
}

/**
 * Prints the first section of the page with this id: as raw 48-column text
 * when the backend supports it, else through the fallback frame. Rejects with
 * the failure for reportPrintFailure.
 */
export async function printReceiptSection(sectionId: string): Promise<void> {
  const section = document.getElementById(sectionId);
  if (!section) throw new Error(RECEIPT_NOT_READY_MESSAGE);
  await printSectionElement(section);
}

/** printReceiptSection for a section element already in hand. */
export async function printSectionElement(section: Element): Promise<void> {
  const printers = await listThermalPrinters();
  if (!printers.supported) {
    printWithFrame(section);
    return;
  }
  await printThermalReceipt(receiptSectionToLines(section));
}

/** The text a print failure shows: the backend's sentence, an error's message, or a general one. */
export function printFailureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return "The receipt could not be printed.";
}

/** Tells the user a print failed, with a blocking alert. */
export function reportPrintFailure(error: unknown): void {
  window.alert(
    `${printFailureText(error)}\n\nCheck that the Xprinter is powered on and selected in Printer settings.`,
  );
}
