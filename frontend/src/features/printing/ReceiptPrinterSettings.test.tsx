import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { deferred, installFakeBackend } from "../../test/fixtures";
import { RECEIPT_PRINTER_STORAGE_KEY } from "./printer-commands";
import { ReceiptPrinterSettings } from "./ReceiptPrinterSettings";

const LIST = { supported: true, defaultPrinter: "Front Desk", printers: ["Bar", "Front Desk"] };

async function openDialog() {
  const user = userEvent.setup();
  render(<ReceiptPrinterSettings />);
  await user.click(screen.getByRole("button", { name: "Receipt printer settings" }));
  return user;
}

function printerField() {
  return screen.getByLabelText("System printer") as HTMLSelectElement;
}

describe("receipt printer settings", () => {
  it("shows the loading state, then selects the default printer by name", async () => {
    const list = deferred();
    installFakeBackend({ list_thermal_printers: () => list.promise });
    await openDialog();
    expect(screen.getByRole("dialog", { name: "Receipt printer" })).toBeInTheDocument();
    expect(screen.getByText("Select the installed 80 mm Xprinter used by this workstation.")).toBeInTheDocument();
    expect(screen.getByRole("status")).toHaveTextContent("Finding installed printers…");
    expect(screen.getByRole("button", { name: "Test print" })).toBeDisabled();

    list.resolve(LIST);
    await waitFor(() => expect(printerField().value).toBe("Front Desk"));
    expect(Array.from(printerField().options).map((option) => [option.value, option.text])).toEqual([
      ["", "System default (Front Desk)"],
      ["Bar", "Bar"],
      ["Front Desk", "Front Desk"],
    ]);
    expect(screen.getByRole("button", { name: "Test print" })).toBeEnabled();
  });

  it("saves a chosen printer by name and removes the key for the default", async () => {
    installFakeBackend({ list_thermal_printers: () => LIST });
    const user = await openDialog();
    await waitFor(() => expect(printerField().value).toBe("Front Desk"));

    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(window.localStorage.getItem(RECEIPT_PRINTER_STORAGE_KEY)).toBe("Front Desk");
    expect(screen.getByText("Receipt printer saved.")).toBeInTheDocument();

    await user.selectOptions(printerField(), "");
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(window.localStorage.getItem(RECEIPT_PRINTER_STORAGE_KEY)).toBeNull();
  });

  it("keeps a stored printer the system no longer lists and reports the failed test print", async () => {
    window.localStorage.setItem(RECEIPT_PRINTER_STORAGE_KEY, "Gone");
    const backend = installFakeBackend({
      list_thermal_printers: () => LIST,
      print_thermal_receipt: () => {
        throw "The print service could not open the selected receipt printer.";
      },
    });
    const user = await openDialog();
    await waitFor(() => expect(screen.getByRole("button", { name: "Test print" })).toBeEnabled());

    await user.click(screen.getByRole("button", { name: "Test print" }));
    expect(await screen.findByText("The print service could not open the selected receipt printer.")).toBeInTheDocument();
    const call = backend.calls.find((entry) => entry.command === "print_thermal_receipt");
    const input = call?.args.input as { printerName: string; lines: string[] };
    expect(input.printerName).toBe("Gone");
    expect(input.lines).toHaveLength(6);
    // Save ran before printing: the selection stays stored after the failure.
    expect(window.localStorage.getItem(RECEIPT_PRINTER_STORAGE_KEY)).toBe("Gone");
  });

  it("shows Printing… and keeps the test button disabled until the print answers", async () => {
    const printed = deferred();
    const backend = installFakeBackend({ list_thermal_printers: () => LIST, print_thermal_receipt: () => printed.promise });
    const user = await openDialog();
    await waitFor(() => expect(screen.getByRole("button", { name: "Test print" })).toBeEnabled());

    await user.click(screen.getByRole("button", { name: "Test print" }));
    const busy = screen.getByRole("button", { name: "Printing…" });
    expect(busy).toBeDisabled();
    await user.click(busy);
    expect(backend.calls.filter((entry) => entry.command === "print_thermal_receipt")).toHaveLength(1);

    printed.resolve(null);
    expect(await screen.findByText("Test receipt sent to the printer.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Test print" })).toBeEnabled();
  });

  it("prints the six-line test page with no printer name for the default and confirms it", async () => {
    const backend = installFakeBackend({
      list_thermal_printers: () => ({ ...LIST, defaultPrinter: null }),
      print_thermal_receipt: () => null,
    });
    const user = await openDialog();
    await waitFor(() => expect(screen.getByRole("button", { name: "Test print" })).toBeEnabled());
    expect(printerField().value).toBe("");
    expect(printerField().options[0]?.text).toBe("System default");

    await user.click(screen.getByRole("button", { name: "Test print" }));
    expect(await screen.findByText("Test receipt sent to the printer.")).toBeInTheDocument();
    const input = backend.calls.find((entry) => entry.command === "print_thermal_receipt")?.args.input as Record<
      string,
      unknown
    >;
    expect(Object.keys(input)).toEqual(["lines"]);
    const lines = input.lines as string[];
    expect(lines[0]).toBe(`${" ".repeat(16)}KORVANE HOTEL ERP`);
    expect(lines[1]).toBe("-".repeat(48));
    expect(lines[2]).toBe("Receipt printer test");
    expect(lines[3]).not.toMatch(/[\u00a0\u202f]/);
    expect(lines[4]).toBe("-".repeat(48));
    expect(lines[5]).toBe("If this line is clear, printing is ready.");
  });

  it.each([
    ["the backend's text", "The print service could not list the installed printers.", "The print service could not list the installed printers."],
    ["a schema mismatch", { supported: "yes" }, "The print service could not list the installed printers."],
  ])("shows a list failure (%s) in its message line and no printer field", async (_why, outcome, shown) => {
    installFakeBackend({
      list_thermal_printers: () => {
        if (typeof outcome === "string") throw outcome;
        return outcome;
      },
    });
    await openDialog();
    expect(await screen.findByText(shown)).toBeInTheDocument();
    expect(screen.queryByLabelText("System printer")).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Test print" })).toBeDisabled();
  });

  it("says where native printing is available when the backend cannot print raw", async () => {
    installFakeBackend({ list_thermal_printers: () => ({ supported: false, defaultPrinter: null, printers: [] }) });
    await openDialog();
    expect(await screen.findByText("Native thermal printing is available in the desktop app.")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Test print" })).toBeDisabled();
  });

  it("closes without changing the selection and fills the default again only when empty", async () => {
    const backend = installFakeBackend({ list_thermal_printers: () => LIST });
    const user = await openDialog();
    await waitFor(() => expect(printerField().value).toBe("Front Desk"));
    await user.selectOptions(printerField(), "Bar");
    await user.click(screen.getByRole("button", { name: "Close printer settings" }));
    expect(screen.queryByRole("dialog")).not.toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Receipt printer settings" }));
    await waitFor(() => expect(backend.commandsCalled()).toEqual(["list_thermal_printers", "list_thermal_printers"]));
    await waitFor(() => expect(printerField().value).toBe("Bar"));
    expect(window.localStorage.getItem(RECEIPT_PRINTER_STORAGE_KEY)).toBeNull();
  });
});
