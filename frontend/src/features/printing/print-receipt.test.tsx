import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend } from "../../test/fixtures";
import { RECEIPT_PRINTER_STORAGE_KEY, forgetRawPrintingSupport, printThermalReceipt } from "./printer-commands";
import { PRINT_FRAME_LIFETIME_MS, printFailureText, printReceiptSection } from "./print-receipt";
import { receiptSectionToLines } from "./receipt-layout";
import { testPageLines } from "./test-page";

const SUPPORTED = { supported: true, defaultPrinter: "Receipt", printers: ["Receipt"] };

function placeSection(id: string): HTMLElement {
  const section = document.createElement("section");
  section.id = id;
  section.innerHTML = `<div class="receipt-heading"><strong>Hotel</strong></div>
    <div class="receipt-footer">Bye<div>Powered by Tavorendiquist</div></div>`;
  document.body.appendChild(section);
  return section;
}

afterEach(() => {
  document.body.innerHTML = "";
  forgetRawPrintingSupport();
  vi.useRealTimers();
});

describe("print call", () => {
  it.each([
    ["nothing stored", null, { lines: ["x"] }],
    ["an empty stored name", "", { lines: ["x"] }],
    ["a stored name", "Bar", { printerName: "Bar", lines: ["x"] }],
  ])("with %s sends %o", async (_why, stored, input) => {
    if (stored !== null) window.localStorage.setItem(RECEIPT_PRINTER_STORAGE_KEY, stored);
    const backend = installFakeBackend({ print_thermal_receipt: () => null });
    await printThermalReceipt(["x"]);
    expect(backend.calls).toEqual([{ command: "print_thermal_receipt", args: { input } }]);
  });

  it("passes the backend's message on unchanged", async () => {
    installFakeBackend({
      print_thermal_receipt: () => {
        throw "The receipt must contain between 1 and 500 lines.";
      },
    });
    await expect(printThermalReceipt([])).rejects.toBe("The receipt must contain between 1 and 500 lines.");
  });
});

describe("printing a section", () => {
  it("refuses a section that is not in the page", async () => {
    const backend = installFakeBackend({ list_thermal_printers: () => SUPPORTED });
    await expect(printReceiptSection("pos-print-receipt")).rejects.toThrow("The receipt is not ready to print.");
    expect(backend.calls).toEqual([]);
  });

  it("prints the first section with the id as text lines", async () => {
    const first = placeSection("front-desk-print-document");
    placeSection("front-desk-print-document").querySelector("strong")!.textContent = "Other";
    const backend = installFakeBackend({ list_thermal_printers: () => SUPPORTED, print_thermal_receipt: () => null });
    await printReceiptSection("front-desk-print-document");
    expect(backend.calls[1]).toEqual({
      command: "print_thermal_receipt",
      args: { input: { lines: receiptSectionToLines(first) } },
    });
  });

  it("rejects with the list failure or the schema's error before printing", async () => {
    placeSection("pos-print-receipt");
    const backend = installFakeBackend({
      list_thermal_printers: () => {
        throw "The print service could not list the installed printers.";
      },
    });
    await expect(printReceiptSection("pos-print-receipt")).rejects.toBe(
      "The print service could not list the installed printers.",
    );
    backend.handlers.list_thermal_printers = () => ({ supported: true });
    await expect(printReceiptSection("pos-print-receipt")).rejects.toThrow(
      "The reply from the desktop service could not be used: at defaultPrinter, invalid input: expected string, received undefined.",
    );
    expect(backend.commandsCalled()).not.toContain("print_thermal_receipt");
  });

  it("lists the printers only until one listing has answered", async () => {
    placeSection("pos-print-receipt");
    const backend = installFakeBackend({ list_thermal_printers: () => SUPPORTED, print_thermal_receipt: () => null });
    await printReceiptSection("pos-print-receipt");
    await printReceiptSection("pos-print-receipt");
    // A hung print service would otherwise add its wait to every receipt.
    expect(backend.commandsCalled()).toEqual(["list_thermal_printers", "print_thermal_receipt", "print_thermal_receipt"]);
  });

  it("falls back to a hidden 80 mm frame and the print dialog when raw printing is unsupported", async () => {
    vi.useFakeTimers();
    const section = placeSection("pos-print-receipt");
    const backend = installFakeBackend({
      list_thermal_printers: () => ({ supported: false, defaultPrinter: null, printers: [] }),
    });
    await printReceiptSection("pos-print-receipt");
    expect(backend.commandsCalled()).toEqual(["list_thermal_printers"]);

    const frame = document.querySelector("iframe")!;
    expect(frame).toHaveAttribute("aria-hidden", "true");
    expect(frame.getAttribute("style")).toBe("position:fixed;width:0;height:0;border:0");
    const frameDocument = frame.contentDocument!;
    expect(frameDocument.title).toBe("Receipt");
    expect(frameDocument.querySelector("style")?.textContent).toContain("@page{size:80mm auto;margin:0}");
    expect(frameDocument.body.innerHTML).toBe(section.outerHTML);

    const print = vi.spyOn(frame.contentWindow!, "print").mockImplementation(() => undefined);
    vi.advanceTimersByTime(79);
    expect(print).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(print).toHaveBeenCalledTimes(1);
    frame.contentWindow!.dispatchEvent(new Event("afterprint"));
    expect(document.querySelector("iframe")).toBeNull();
    vi.advanceTimersByTime(PRINT_FRAME_LIFETIME_MS);
  });

  it("removes a frame nobody printed after its lifetime", async () => {
    vi.useFakeTimers();
    placeSection("pos-print-receipt");
    installFakeBackend({ list_thermal_printers: () => ({ supported: false, defaultPrinter: null, printers: [] }) });
    await printReceiptSection("pos-print-receipt");
    vi.spyOn(document.querySelector("iframe")!.contentWindow!, "print").mockImplementation(() => undefined);
    vi.advanceTimersByTime(PRINT_FRAME_LIFETIME_MS - 1);
    expect(document.querySelector("iframe")).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(document.querySelector("iframe")).toBeNull();
  });
});

describe("failure text", () => {
  it.each([
    ["a backend text", "The print service could not start the receipt page.", "The print service could not start the receipt page."],
    ["an error", new Error("The receipt is not ready to print."), "The receipt is not ready to print."],
    ["anything else", { code: 1 }, "The receipt could not be printed."],
    ["an empty text", "", "The receipt could not be printed."],
  ])("for %s is the text the error line shows", (_why, failure, text) => {
    expect(printFailureText(failure)).toBe(text);
  });

  it("falls back to the screen's own sentence", () => {
    expect(printFailureText(undefined, "The guest bill could not be printed.")).toBe("The guest bill could not be printed.");
  });
});

describe("test page", () => {
  it("normalises the locale's date line like every other printed line", () => {
    vi.spyOn(Date.prototype, "toLocaleString").mockReturnValue("1/5/2026, 10:00\u202fAM");
    expect(testPageLines(new Date())[3]).toBe("1/5/2026, 10:00 AM");
  });
});
