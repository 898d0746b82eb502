import { z } from "zod";
import { invokeCommand } from "../../lib/invoke-command";
import { replyProblemText } from "../../lib/reply-problem";

/** Local-storage key of the chosen printer's name; absent or empty means the default printer. */
export const RECEIPT_PRINTER_STORAGE_KEY = "korvane-desktop-receipt-printer";

export const printerListSchema = z.object({
  supported: z.boolean(),
  defaultPrinter: z.string().nullable(),
  printers: z.array(z.string()),
});

export type PrinterList = z.infer<typeof printerListSchema>;

export function readStoredPrinterName(): string {
  try {
    return window.localStorage.getItem(RECEIPT_PRINTER_STORAGE_KEY) ?? "";
  } catch {
    return "";
  }
}

/** Stores a chosen printer; an empty name removes the choice. */
export function storePrinterName(name: string): void {
  if (name) {
    window.localStorage.setItem(RECEIPT_PRINTER_STORAGE_KEY, name);
  } else {
    window.localStorage.removeItem(RECEIPT_PRINTER_STORAGE_KEY);
  }
}

// Whether the backend prints raw receipts, once a listing has said so. It
// does not change while the page lives, and asking the print service again
// before every receipt would add its wait (seconds, with a hung print
// server) to every print.
let rawPrintingSupported: boolean | null = null;

/** The installed printers and the default one. Rejects with the backend's message text. */
export async function listThermalPrinters(): Promise<PrinterList> {
  const checked = printerListSchema.safeParse(await invokeCommand("list_thermal_printers"));
  // A listing of the wrong shape is told in one short sentence, like every other reply.
  if (!checked.success) throw new Error(replyProblemText(checked.error));
  rawPrintingSupported = checked.data.supported;
  return checked.data;
}

/** Whether raw printing is supported, listing the printers only while no listing has answered yet. */
export async function rawPrintingIsSupported(): Promise<boolean> {
  if (rawPrintingSupported !== null) return rawPrintingSupported;
  return (await listThermalPrinters()).supported;
}

/** Forgets what the last listing said (for tests). */
export function forgetRawPrintingSupport(): void {
  rawPrintingSupported = null;
}

/**
 * Prints the lines as one raw receipt on the stored printer (the default one
 * when none is stored: then no printerName is sent at all). Rejects with the
 * backend's message text unchanged.
 */
export async function printThermalReceipt(lines: string[]): Promise<void> {
  const printerName = readStoredPrinterName();
  const input = printerName ? { printerName, lines } : { lines };
  await invokeCommand("print_thermal_receipt", { input });
}
