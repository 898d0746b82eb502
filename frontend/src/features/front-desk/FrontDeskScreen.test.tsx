import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { getDesktopOutbox } from "../../lib/status-commands";
import { operation } from "../../test/fixtures";
import {
  loadFrontDeskDetail,
  submitFrontDeskAction,
  submitOperationalMutation,
} from "../operations/operations-commands";
import type { SnapshotSource } from "../operations/operations-schemas";
import { allowSlowForms, folioDetail, frontDeskData, reservation, stay } from "../operations/test-fixtures";
import { printReceiptSection } from "../printing";
import { FrontDeskScreen } from "./FrontDeskScreen";

allowSlowForms();

vi.mock("../operations/operations-commands", () => ({
  loadFrontDeskDetail: vi.fn(),
  submitFrontDeskAction: vi.fn(),
  submitOperationalMutation: vi.fn(),
}));
vi.mock("../../lib/status-commands", () => ({ getDesktopOutbox: vi.fn() }));
vi.mock("../printing", async (original) => ({
  ...(await original<typeof import("../printing")>()),
  printReceiptSection: vi.fn(),
}));

// The section printReceiptSection would print: the first in the page with the id.
function sectionPrinted(): HTMLElement | null {
  return document.getElementById("front-desk-print-document");
}

const ALL_PERMISSIONS = [
  "rooms.view",
  "reservations.view",
  "stays.view",
  "reservations.create",
  "stays.check_in",
  "stays.check_out",
  "rooms.change_status",
  "payments.receive",
  "reservations.update",
  "guests.update",
  "finance.owner_house.manage",
];

function data() {
  return frontDeskData({
    reservations: [reservation("res-1", [["r101", "101"]])],
    stays: [stay("s1", "r102", "102", { scheduledDeparture: new Date().toISOString() })],
  });
}

function renderScreen(source: SnapshotSource = "CLOUD", onReload = vi.fn(async () => undefined)) {
  const onNotice = vi.fn();
  render(
    <FrontDeskScreen
      data={data()}
      source={source}
      search=""
      permissions={ALL_PERMISSIONS}
      currency="GHS"
      currentUserId="user-1"
      propertyName="Harbour View"
      onNotice={onNotice}
      onReload={onReload}
    />,
  );
  return { onNotice, onReload };
}

const tab = (name: RegExp) => screen.getByRole("button", { name });

beforeEach(() => {
  vi.resetAllMocks();
  vi.mocked(getDesktopOutbox).mockResolvedValue([]);
});

describe("FrontDeskScreen folio actions", () => {
  it("reports an accepted action whose folio reload fails as saved, not as a failure", async () => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail)
      .mockResolvedValueOnce(folioDetail())
      .mockRejectedValueOnce(new DesktopAuthError("DESKTOP_FRONT_DESK_REQUIRES_CLOUD", "Guest folio balances require a live cloud connection."));
    vi.mocked(submitFrontDeskAction).mockResolvedValue({});
    const { onNotice, onReload } = renderScreen();
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(within(dialog).getByRole("button", { name: "charge" }));
    await user.type(within(dialog).getByLabelText("Amount (GHS)"), "2500");
    await user.type(within(dialog).getByLabelText("Description"), "Laundry");
    await user.click(within(dialog).getByRole("button", { name: "Post charge" }));

    const warning = await within(dialog).findByText(/^Saved\. The folio could not be refreshed:/);
    expect(warning).toHaveTextContent("Guest folio balances require a live cloud connection.");
    expect(within(dialog).queryByRole("alert")).toBeNull();
    expect(onNotice).toHaveBeenCalledWith("Charge posted and folio refreshed.");
    expect(onReload).toHaveBeenCalledTimes(1);
    // The dialog stays on its section with what was typed.
    expect(within(dialog).getByLabelText("Description")).toHaveValue("Laundry");
  });

  it("closes the check-in after an accepted check-in even when the reload fails, with a warning", async () => {
    const user = userEvent.setup();
    vi.mocked(submitFrontDeskAction).mockResolvedValue({});
    const onReload = vi.fn(async () => {
      throw new DesktopAuthError("DESKTOP_OPERATIONAL_CACHE_EMPTY", "Connect once to prepare this workspace for offline use.");
    });
    const { onNotice } = renderScreen("CLOUD", onReload);
    await user.click(screen.getByRole("button", { name: "Check in" }));
    await user.click(within(screen.getByRole("dialog", { name: "Check in guest" })).getByRole("button", { name: "Complete check-in" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(onNotice).toHaveBeenCalledWith("Guest checked in and room opened.");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText(/^Saved\. The front desk could not be refreshed: Connect once/)).toBeInTheDocument();
  });

  it("shows a refused action as the error and keeps the folio open", async () => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail).mockResolvedValue(folioDetail());
    vi.mocked(submitFrontDeskAction).mockRejectedValue(new DesktopAuthError("PAYMENT_REFUSED", "The amount exceeds the balance."));
    const { onNotice, onReload } = renderScreen();
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(within(dialog).getByRole("button", { name: "payment" }));
    await user.selectOptions(within(dialog).getByLabelText("Method"), "pm-cash");
    await user.click(within(dialog).getByRole("button", { name: "Record payment" }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("The amount exceeds the balance.");
    expect(onNotice).not.toHaveBeenCalled();
    expect(onReload).not.toHaveBeenCalled();
  });

  it("closes the folio after check-out without reloading it", async () => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail).mockResolvedValue(folioDetail());
    vi.mocked(submitFrontDeskAction).mockResolvedValue({});
    const { onNotice } = renderScreen();
    await user.click(tab(/departures/i));
    await user.click(screen.getByRole("button", { name: "Check out" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(await within(dialog).findByRole("button", { name: "Settle and check out" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(vi.mocked(submitFrontDeskAction).mock.calls[0]?.[1]).toMatchObject({ kind: "CHECK_OUT", resourceId: "s1" });
    expect(loadFrontDeskDetail).toHaveBeenCalledTimes(1);
    expect(onNotice).toHaveBeenCalledWith("Guest checked out and room marked dirty.");
  });

  it("prints the folio's guest bill under the hotel's name", async () => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail).mockResolvedValue(
      folioDetail({
        charges: [
          { id: "c1", description: "Room night", postedAt: "2026-12-16T00:00:00.000Z", totalAmount: 20000, reversalOfId: null },
          { id: "c2", description: "Minibar", postedAt: "2026-12-16T09:00:00.000Z", totalAmount: 5000 },
          { id: "c3", description: "Minibar reversal", postedAt: "2026-12-16T09:30:00.000Z", totalAmount: -5000, reversalOfId: "c2" },
        ],
      }),
    );
    let printed: HTMLElement | null = null;
    vi.mocked(printReceiptSection).mockImplementation(async () => {
      printed = sectionPrinted();
    });
    renderScreen();
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(await within(dialog).findByRole("button", { name: "Print bill" }));
    await waitFor(() => expect(printReceiptSection).toHaveBeenCalledWith("front-desk-print-document"));
    // The bill is the section in the page, so the whole-window print style prints it as well.
    expect(printed).not.toBeNull();
    const bill = printed as unknown as HTMLElement;
    expect(bill.getAttribute("aria-label")).toBe("Printable guest bill");
    expect(bill.isConnected).toBe(true);
    expect(bill).toHaveTextContent("Harbour View");
    expect(bill).toHaveTextContent("STY-s1");
    expect(bill).toHaveTextContent("Kwame Asante");
    // The bill leaves out a reversal and what it reverses.
    expect(bill).toHaveTextContent("Room night");
    expect(bill).not.toHaveTextContent("Minibar");
  });

  it("shows a failed bill print in the folio's error line, not in an alert window", async () => {
    const user = userEvent.setup();
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    vi.mocked(loadFrontDeskDetail).mockResolvedValue(folioDetail({}));
    vi.mocked(printReceiptSection).mockRejectedValue("The print service could not open the selected receipt printer.");
    renderScreen();
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(await within(dialog).findByRole("button", { name: "Print bill" }));
    expect(await within(dialog).findByText("The print service could not open the selected receipt printer.")).toBeInTheDocument();
    vi.mocked(printReceiptSection).mockRejectedValue(undefined);
    await user.click(within(dialog).getByRole("button", { name: "Print bill" }));
    expect(await within(dialog).findByText("The guest bill could not be printed.")).toBeInTheDocument();
    expect(alert).not.toHaveBeenCalled();
    alert.mockRestore();
  });

  it("shows a folio that cannot load inside the dialog", async () => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail).mockRejectedValue(
      new DesktopAuthError("DESKTOP_FRONT_DESK_REQUIRES_CLOUD", "Guest folio balances require a live cloud connection."),
    );
    renderScreen();
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("Guest folio balances require a live cloud connection.");
  });
});

describe("FrontDeskScreen offline and reservations", () => {
  it("with a saved copy disables every cloud action but still takes reservations", async () => {
    const user = userEvent.setup();
    renderScreen("CACHE");
    expect(screen.getByRole("note")).toHaveTextContent(/^Offline operations\./);
    expect(screen.getByRole("button", { name: "Check in" })).toBeDisabled();
    await user.click(tab(/in house/i));
    expect(screen.getByRole("button", { name: "Folio" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Check out" })).toBeDisabled();
    await user.click(tab(/rooms/i));
    expect(screen.getByLabelText("Status of room 101")).toBeDisabled();
    expect(screen.getByRole("button", { name: "New reservation" })).toBeEnabled();
  });

  it("lists a queued reservation at once with its local reference and banner", async () => {
    const user = userEvent.setup();
    const operationId = "9f3a6c1e-0000-4000-8000-000000000001";
    vi.mocked(submitOperationalMutation).mockResolvedValue({ operationId, state: "QUEUED", data: null, message: "Saved locally and waiting to sync." });
    const { onNotice, onReload } = renderScreen("CACHE");
    await user.click(screen.getByRole("button", { name: "New reservation" }));
    const dialog = screen.getByRole("dialog", { name: "New reservation" });
    await user.type(within(dialog).getByLabelText("First name"), "Akosua");
    await user.type(within(dialog).getByLabelText("Last name"), "Badu");
    await user.type(within(dialog).getByLabelText("Phone"), "0201234567");
    await user.click(within(dialog).getByRole("checkbox", { name: /Room 103/ }));
    vi.mocked(getDesktopOutbox).mockResolvedValue([
      operation(operationId, "PENDING", {
        payload: { ...vi.mocked(submitOperationalMutation).mock.calls[0]?.[1]?.payload, guest: { firstName: "Akosua", lastName: "Badu" }, rooms: [{ roomId: "r103" }], arrivalDate: "2026-12-17", departureDate: "2026-12-18" },
      }),
    ]);
    await user.click(within(dialog).getByRole("button", { name: "Save reservation" }));

    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    const mutation = vi.mocked(submitOperationalMutation).mock.calls[0]?.[1];
    expect(mutation).toMatchObject({ kind: "RESERVATION_CREATE", payload: { guest: { firstName: "Akosua" } } });
    expect(mutation?.aggregateId).toMatch(/^[0-9a-f-]{36}$/);
    const banner = screen.getByRole("status");
    expect(banner).toHaveTextContent("Reservation saved on this workstation");
    expect(banner).toHaveTextContent("LOCAL-9F3A6C1E · Akosua Badu · Room 103");
    expect(onNotice).toHaveBeenCalledWith("Reservation request saved locally. It will be confirmed after sync.");
    expect(onReload).not.toHaveBeenCalled();
    const row = screen.getByRole("listitem", { name: "Akosua Badu LOCAL-9F3A6C1E" });
    expect(row).toHaveTextContent("pending sync");
    expect(tab(/arrivals/i)).toHaveTextContent("2");

    // The acknowledgement of a queued booking goes to the printer as a queued one, under the hotel's name.
    let printed: HTMLElement | null = null;
    vi.mocked(printReceiptSection).mockImplementation(async () => {
      printed = sectionPrinted();
    });
    await user.click(screen.getByRole("button", { name: "Print acknowledgement" }));
    await waitFor(() => expect(printReceiptSection).toHaveBeenCalledWith("front-desk-print-document"));
    expect(printed).not.toBeNull();
    const acknowledgement = printed as unknown as HTMLElement;
    expect(acknowledgement.getAttribute("aria-label")).toBe("Printable reservation acknowledgement");
    expect(acknowledgement).toHaveTextContent("Harbour View");
    expect(acknowledgement).toHaveTextContent("Reservation request acknowledgement");
    expect(acknowledgement).toHaveTextContent("PENDING CLOUD SYNC");
    expect(acknowledgement).toHaveTextContent("LOCAL-9F3A6C1E");
    expect(acknowledgement).toHaveTextContent("Akosua Badu");
    expect(acknowledgement).toHaveTextContent("0201234567");
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("keeps the dialog open with the cloud's message on a conflict", async () => {
    const user = userEvent.setup();
    vi.mocked(submitOperationalMutation).mockResolvedValue({ operationId: "op-c", state: "CONFLICT", data: null, message: "Room 101 is already booked." });
    renderScreen();
    await user.click(screen.getByRole("button", { name: "New reservation" }));
    const dialog = screen.getByRole("dialog", { name: "New reservation" });
    await user.type(within(dialog).getByLabelText("First name"), "Akosua");
    await user.type(within(dialog).getByLabelText("Last name"), "Badu");
    await user.type(within(dialog).getByLabelText("Phone"), "0201234567");
    await user.type(within(dialog).getByLabelText("Email"), "akosua@example.com");
    await user.click(within(dialog).getByRole("checkbox", { name: /Room 103/ }));
    await user.click(within(dialog).getByRole("button", { name: "Save reservation" }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("Room 101 is already booked.");
    expect(within(dialog).getByLabelText("First name")).toHaveValue("Akosua");
    expect(getDesktopOutbox).toHaveBeenCalledTimes(2);
  });

  it("saves a room status only when it differs from the current one", async () => {
    const user = userEvent.setup();
    vi.mocked(submitFrontDeskAction).mockResolvedValue({});
    const { onNotice } = renderScreen();
    await user.click(tab(/rooms/i));
    const card = screen.getByRole("listitem", { name: "Room 101" });
    const save = within(card).getByRole("button", { name: "Save" });
    expect(save).toBeDisabled();
    await user.selectOptions(within(card).getByLabelText("Status of room 101"), "OUT_OF_ORDER");
    await user.click(save);
    expect(submitFrontDeskAction).toHaveBeenCalledWith(expect.any(String), { kind: "ROOM_STATUS", resourceId: "r101", payload: { status: "OUT_OF_ORDER" } });
    await waitFor(() => expect(onNotice).toHaveBeenCalledWith("Room 101 status updated."));
  });
});
