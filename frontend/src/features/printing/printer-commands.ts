import { z } from "zod";
import { invokeCommand } from "../../lib/invoke-command";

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

/** The installed printers and the default one. Rejects with the backend's message text. */
export async function listThermalPrinters(): Promise<PrinterList> {
  return printerListSchema.parse(await invokeCommand("list_thermal_printers"));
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
