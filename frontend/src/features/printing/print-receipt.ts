import { printThermalReceipt, rawPrintingIsSupported } from "./printer-commands";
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
 * the failure; the screen shows printFailureText of it in its error line.
 */
export async function printReceiptSection(sectionId: string): Promise<void> {
  const section = document.getElementById(sectionId);
  if (!section) throw new Error(RECEIPT_NOT_READY_MESSAGE);
  await printSectionElement(section);
}

/** printReceiptSection for a section element already in hand. */
export async function printSectionElement(section: Element): Promise<void> {
  if (!(await rawPrintingIsSupported())) {
    printWithFrame(section);
    return;
  }
  await printThermalReceipt(receiptSectionToLines(section));
}

export const PRINT_FAILED_MESSAGE = "The receipt could not be printed.";

/**
 * The text a print failure shows in the screen's error line (never a
 * blocking alert): the backend's sentence, an error's message, or the
 * screen's own fallback.
 */
export function printFailureText(error: unknown, fallback: string = PRINT_FAILED_MESSAGE): string {
  if (typeof error === "string" && error !== "") return error;
  if (error instanceof Error && error.message !== "") return error.message;
  return fallback;
}

const FRONT_DESK_SETTLE_MS = 80;

/** The wait between setting a front-desk document and printing its section. */
export function frontDeskDocumentSettled(): Promise<void> {
  return new Promise((resolve) => window.setTimeout(resolve, FRONT_DESK_SETTLE_MS));
}

/** Two animation frames: the wait after a POS reprint sets its document, so the section shows it. */
export function posDocumentSettled(): Promise<void> {
  const frame = () => new Promise<void>((resolve) => window.requestAnimationFrame(() => resolve()));
  return frame().then(frame);
}
