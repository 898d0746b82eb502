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
import { FrontDeskScreen } from "./FrontDeskScreen";
import { PRINTING_NOT_AVAILABLE } from "./print-adapter";

allowSlowForms();

vi.mock("../operations/operations-commands", () => ({
  loadFrontDeskDetail: vi.fn(),
  submitFrontDeskAction: vi.fn(),
  submitOperationalMutation: vi.fn(),
}));
vi.mock("../../lib/status-commands", () => ({ getDesktopOutbox: vi.fn() }));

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

    // Printing is not in this build: the button says so instead of failing silently.
    await user.click(screen.getByRole("button", { name: "Print acknowledgement" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(PRINTING_NOT_AVAILABLE);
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
