import { Check, LoaderCircle, Printer, X } from "lucide-react";
import { useId, useState } from "react";
import { Button } from "../../components/ui/Button";
import {
  listThermalPrinters,
  printThermalReceipt,
  readStoredPrinterName,
  storePrinterName,
  type PrinterList,
} from "./printer-commands";
import { testPageLines } from "./test-page";

const LIST_FAILED_MESSAGE = "The print service could not list the installed printers.";
const TEST_FAILED_MESSAGE = "The test receipt could not be printed.";

/**
 * The header's printer button and its dialog: choose the receipt printer of
 * this workstation and print a test page. Needs no session.
 */
export function ReceiptPrinterSettings() {
  const headingId = useId();
  const fieldId = useId();
  const [open, setOpen] = useState(false);
  const [printerList, setPrinterList] = useState<PrinterList | null>(null);
  const [selected, setSelected] = useState(readStoredPrinterName);
  const [loading, setLoading] = useState(false);
  const [printing, setPrinting] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [loadFailed, setLoadFailed] = useState(false);

  async function openDialog() {
    setOpen(true);
    setLoading(true);
    setLoadFailed(false);
    setMessage(null);
    try {
      const list = await listThermalPrinters();
      setPrinterList(list);
      // A name, not "the default": a later change of the system default no longer moves the receipts.
      setSelected((current) => (!current && list.defaultPrinter ? list.defaultPrinter : current));
    } catch (failure) {
      setLoadFailed(true);
      setMessage(typeof failure === "string" ? failure : LIST_FAILED_MESSAGE);
    } finally {
      setLoading(false);
    }
  }

  function save() {
    storePrinterName(selected);
    setMessage("Receipt printer saved.");
  }

  async function testPrint() {
    save();
    setPrinting(true);
    setMessage(null);
    try {
      await printThermalReceipt(testPageLines());
      setMessage("Test receipt sent to the printer.");
    } catch (failure) {
      setMessage(typeof failure === "string" ? failure : TEST_FAILED_MESSAGE);
    } finally {
      setPrinting(false);
    }
  }

  const canTest = !loading && !printing && printerList !== null && printerList.supported;
  const defaultLabel = printerList?.defaultPrinter
    ? `System default (${printerList.defaultPrinter})`
    : "System default";

  return (
    <>
      <Button
        variant="ghost"
        size="icon"
        aria-label="Receipt printer settings"
        title="Receipt printer settings"
        onClick={() => void openDialog()}
      >
        <Printer aria-hidden="true" />
      </Button>
      {open && (
        <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4">
          <div
            role="dialog"
            aria-modal="true"
            aria-labelledby={headingId}
            className="w-full max-w-md rounded-lg border bg-card text-card-foreground shadow-lg"
          >
            <div className="flex items-start gap-3 border-b p-5">
              <div className="flex flex-1 flex-col gap-1">
                <h2 id={headingId} className="text-base font-semibold">
                  Receipt printer
                </h2>
                <p className="text-sm text-muted-foreground">
                  Select the installed 80 mm Xprinter used by this workstation.
                </p>
              </div>
              <Button
                variant="ghost"
                size="icon"
                aria-label="Close printer settings"
                onClick={() => setOpen(false)}
              >
                <X aria-hidden="true" />
              </Button>
            </div>
            <div className="flex flex-col gap-3 p-5">
              {loadFailed ? null : loading ? (
                <p role="status" className="flex items-center gap-2 text-sm text-muted-foreground">
                  <LoaderCircle className="size-4 animate-spin motion-reduce:animate-none" aria-hidden="true" />
                  Finding installed printers…
                </p>
              ) : printerList?.supported ? (
                <div className="flex flex-col gap-2">
                  <label htmlFor={fieldId} className="text-sm font-medium">
                    System printer
                  </label>
                  <select
                    id={fieldId}
                    value={selected}
                    onChange={(event) => setSelected(event.target.value)}
                    className="h-9 rounded-md border border-input bg-background px-2 text-sm"
                  >
                    <option value="">{defaultLabel}</option>
                    {printerList.printers.map((name) => (
                      <option key={name} value={name}>
                        {name}
                      </option>
                    ))}
                  </select>
                </div>
              ) : printerList ? (
                <p className="text-sm text-muted-foreground">
                  Native thermal printing is available in the desktop app.
                </p>
              ) : null}
              <p aria-live="polite" className="min-h-5 text-sm">
                {message}
              </p>
            </div>
            <div className="flex justify-end gap-2 border-t p-4">
              <Button variant="outline" onClick={save}>
                <Check aria-hidden="true" />
                Save
              </Button>
              <Button onClick={() => void testPrint()} disabled={!canTest}>
                {printing ? (
                  <>
                    <LoaderCircle className="animate-spin motion-reduce:animate-none" aria-hidden="true" />
                    Printing…
                  </>
                ) : (
                  <>
                    <Printer aria-hidden="true" />
                    Test print
                  </>
                )}
              </Button>
            </div>
          </div>
        </div>
      )}
    </>
  );
}
