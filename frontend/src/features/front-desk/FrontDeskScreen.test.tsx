import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { getDesktopOutbox } from "../../lib/status-commands";
import { deferred, operation } from "../../test/fixtures";
import {
  loadFrontDeskDetail,
  submitFrontDeskAction,
  submitOperationalMutation,
} from "../operations/operations-commands";
import type { FrontDeskDetail, SnapshotSource, Stay } from "../operations/operations-schemas";
import { allowSlowForms, folioDetail, frontDeskData, guest, reservation, room, stay } from "../operations/test-fixtures";
import { printReceiptSection } from "../printing";
import { FrontDeskScreen } from "./FrontDeskScreen";
import { forgetLineReferences } from "./folio-line-references";
import { isolate } from "../../lib/bidi";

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

function renderScreen(source: SnapshotSource = "CLOUD", onReload = vi.fn(async () => undefined), stays?: Stay[]) {
  const onNotice = vi.fn();
  render(
    <FrontDeskScreen
      data={stays === undefined ? data() : { ...data(), stays }}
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
  forgetLineReferences();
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
    const checkIn = screen.getByRole("dialog", { name: "Check in guest" });
    await user.selectOptions(within(checkIn).getByLabelText("Booked room"), "r101");
    await user.click(within(checkIn).getByRole("button", { name: "Complete check-in" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(onNotice).toHaveBeenCalledWith("Guest checked in and room opened.");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText(/^Saved\. The front desk could not be refreshed: Connect once/)).toBeInTheDocument();
  });

  it("shows a refusal as the error, shows the folio read again and keeps it open, with no verdict on the line", async () => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail).mockResolvedValue(folioDetail());
    vi.mocked(submitFrontDeskAction).mockRejectedValue(new DesktopAuthError("PAYMENT_REFUSED", "The amount exceeds the balance."));
    const { onNotice } = renderScreen();
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(within(dialog).getByRole("button", { name: "payment" }));
    await user.selectOptions(within(dialog).getByLabelText("Method"), "pm-cash");
    await user.click(within(dialog).getByRole("button", { name: "Record payment" }));
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("The amount exceeds the balance.");
    await waitFor(() => expect(within(dialog).getByRole("button", { name: "Record payment" })).toBeEnabled());
    expect(loadFrontDeskDetail).toHaveBeenCalledTimes(2);
    // A refusal is the cloud's answer: nothing to say about whether it was posted.
    expect(within(dialog).queryByText(/on the folio/)).toBeNull();
    expect(onNotice).not.toHaveBeenCalled();
  });

  it("after a check-out from the folio, reloads and shows that folio as the cloud now holds it", async () => {
    const user = userEvent.setup();
    const settled = folioDetail({ balance: 0 });
    vi.mocked(loadFrontDeskDetail)
      .mockResolvedValueOnce(folioDetail())
      .mockResolvedValueOnce({ ...settled, summary: { ...settled.summary, stay: { ...settled.summary.stay, status: "CHECKED_OUT" } } });
    vi.mocked(submitFrontDeskAction).mockResolvedValue({});
    const { onNotice, onReload } = renderScreen();
    await user.click(tab(/departures/i));
    await user.click(screen.getByRole("button", { name: "Check out" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(await within(dialog).findByRole("button", { name: "Settle and check out" }));
    expect(await within(dialog).findByRole("status")).toHaveTextContent("Guest checked out and room marked dirty.");
    expect(vi.mocked(submitFrontDeskAction).mock.calls[0]?.[1]).toMatchObject({ kind: "CHECK_OUT", resourceId: "s1" });
    expect(loadFrontDeskDetail).toHaveBeenCalledTimes(2);
    expect(onReload).toHaveBeenCalledTimes(1);
    expect(onNotice).toHaveBeenCalledWith("Guest checked out and room marked dirty.");
    expect(screen.getByRole("dialog", { name: "Guest folio" })).toBeInTheDocument();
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

describe("FrontDeskScreen folio outcomes", () => {
  const NOT_CONFIRMED = { code: "DESKTOP_FRONT_DESK_UNCONFIRMED", message: "The cloud did not confirm this change. Check the guest folio before trying it again." };

  function withPayment(detail: FrontDeskDetail, id: string, amount: number, name = "Cash"): FrontDeskDetail {
    const [folio] = detail.summary.stay.folios;
    const payment = { id, direction: "IN", status: "CONFIRMED", receivedAt: "2026-12-17T10:00:00.000Z", amount, paymentMethod: { name } };
    return {
      ...detail,
      summary: {
        ...detail.summary,
        payments: detail.summary.payments + amount,
        balance: detail.summary.balance - amount,
        stay: { ...detail.summary.stay, folios: [{ ...folio!, payments: [...folio!.payments, payment] }] },
      },
    };
  }

  async function recordCashPayment(user: ReturnType<typeof userEvent.setup>) {
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(await within(dialog).findByRole("button", { name: "payment" }));
    await user.selectOptions(within(dialog).getByLabelText("Method"), "pm-cash");
    await user.click(within(dialog).getByRole("button", { name: "Record payment" }));
    return dialog;
  }

  it("shows a folio action's success inside the dialog", async () => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail).mockResolvedValue(folioDetail());
    vi.mocked(submitFrontDeskAction).mockResolvedValue({});
    renderScreen();
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(await within(dialog).findByRole("button", { name: "charge" }));
    await user.type(within(dialog).getByLabelText("Amount (GHS)"), "2500");
    await user.type(within(dialog).getByLabelText("Description"), "Laundry");
    await user.click(within(dialog).getByRole("button", { name: "Post charge" }));
    expect(await within(dialog).findByRole("status")).toHaveTextContent("Charge posted and folio refreshed.");
  });

  it("after a payment the cloud did not confirm, reads the folio again, says it was posted and starts the form afresh", async () => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail)
      .mockResolvedValueOnce(folioDetail())
      .mockResolvedValueOnce(withPayment(folioDetail(), "p-late", 20000));
    vi.mocked(submitFrontDeskAction).mockRejectedValue(NOT_CONFIRMED);
    const { onReload, onNotice } = renderScreen();
    const dialog = await recordCashPayment(user);

    expect(await within(dialog).findByText(/is on the folio just read from the cloud: it was posted\. Do not post it again\.$/)).toBeInTheDocument();
    // The backend's own words, not a sentence of the screen's.
    expect(within(dialog).getByRole("alert")).toHaveTextContent(NOT_CONFIRMED.message);
    expect(onReload).toHaveBeenCalledTimes(1);
    expect(onNotice).not.toHaveBeenCalled();
    // The form follows the folio as it now stands: nothing owed, no method chosen.
    expect(within(dialog).getByLabelText("Method")).toHaveValue("");
    expect(within(dialog).getByLabelText("Amount (GHS)")).toHaveValue(0);
    // A clerk pressing again sends nothing: the form must be filled in anew.
    await user.click(within(dialog).getByRole("button", { name: "Record payment" }));
    expect(submitFrontDeskAction).toHaveBeenCalledTimes(1);
  });

  it("keeps every form closed until the folio can be read again, then says the payment is not on it yet", async () => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail)
      .mockResolvedValueOnce(folioDetail())
      .mockRejectedValueOnce({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "The cloud cannot be reached." })
      .mockResolvedValueOnce(folioDetail());
    vi.mocked(submitFrontDeskAction).mockRejectedValue(NOT_CONFIRMED);
    renderScreen();
    const dialog = await recordCashPayment(user);

    expect(await within(dialog).findByText(/^The folio could not be read again from the cloud/)).toBeInTheDocument();
    expect(within(dialog).getByRole("button", { name: "Record payment" })).toBeDisabled();
    await user.click(within(dialog).getByRole("button", { name: "charge" }));
    expect(within(dialog).getByRole("button", { name: "Post charge" })).toBeDisabled();
    await user.click(within(dialog).getByRole("button", { name: "payment" }));

    await user.click(within(dialog).getByRole("button", { name: "Reload folio" }));
    expect(
      await within(dialog).findByText(
        /^The payment of .*20,000\.00 is not on the folio yet: the cloud may still post it\. Pressing again sends the same payment, which the cloud records once\.$/,
      ),
    ).toBeInTheDocument();
    expect(within(dialog).queryByText(/not posted/)).toBeNull();
    expect(within(dialog).getByRole("button", { name: "Record payment" })).toBeEnabled();
    expect(loadFrontDeskDetail).toHaveBeenCalledTimes(3);
  });

  it("does not read the folio again for a request that never left the workstation", async () => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail).mockResolvedValue(folioDetail());
    vi.mocked(submitFrontDeskAction).mockRejectedValue({
      code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD",
      message: "This confirmation needs a live cloud connection and was not saved.",
    });
    const { onReload } = renderScreen();
    const dialog = await recordCashPayment(user);
    expect(await within(dialog).findByRole("alert")).toHaveTextContent("This confirmation needs a live cloud connection and was not saved.");
    expect(loadFrontDeskDetail).toHaveBeenCalledTimes(1);
    expect(onReload).not.toHaveBeenCalled();
  });

  it("drops a folio that arrives after it was closed and another one opened", async () => {
    const user = userEvent.setup();
    const first = deferred<FrontDeskDetail>();
    const second = folioDetail();
    const other: FrontDeskDetail = {
      ...second,
      summary: { ...second.summary, stay: { ...second.summary.stay, id: "s2", stayNumber: "STY-s2", primaryGuest: { firstName: "Abena", lastName: "Mensah" } } },
    };
    vi.mocked(loadFrontDeskDetail).mockImplementation((_url, stayId) => (stayId === "s1" ? first.promise : Promise.resolve(other)));
    vi.mocked(submitFrontDeskAction).mockResolvedValue({});
    renderScreen("CLOUD", vi.fn(async () => undefined), [
      stay("s1", "r102", "102"),
      stay("s2", "r103", "103", { primaryGuest: { firstName: "Abena", lastName: "Mensah" } }),
    ]);
    await user.click(tab(/in house/i));
    const folioOf = (name: string) => within(screen.getByRole("listitem", { name: new RegExp(name) })).getByRole("button", { name: "Folio" });
    await user.click(folioOf("Kwame Asante"));
    await user.click(within(screen.getByRole("dialog", { name: "Guest folio" })).getByRole("button", { name: "Close" }));
    await user.click(folioOf("Abena Mensah"));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    expect(await within(dialog).findByText("Abena Mensah")).toBeInTheDocument();

    await act(async () => first.resolve(folioDetail()));
    expect(within(dialog).getByText("Abena Mensah")).toBeInTheDocument();
    expect(within(dialog).queryByText("Kwame Asante")).toBeNull();
    // Actions still go to the folio on screen.
    await user.click(within(dialog).getByRole("button", { name: "charge" }));
    await user.type(within(dialog).getByLabelText("Amount (GHS)"), "100");
    await user.type(within(dialog).getByLabelText("Description"), "Water");
    await user.click(within(dialog).getByRole("button", { name: "Post charge" }));
    await waitFor(() => expect(submitFrontDeskAction).toHaveBeenCalledTimes(1));
    expect(vi.mocked(submitFrontDeskAction).mock.calls[0]?.[1]).toMatchObject({ kind: "ADD_CHARGE", resourceId: "s2" });
  });

  it("drops the reload after an action when the folio was closed meanwhile", async () => {
    const user = userEvent.setup();
    const reload = deferred<FrontDeskDetail>();
    vi.mocked(loadFrontDeskDetail).mockResolvedValueOnce(folioDetail()).mockReturnValueOnce(reload.promise).mockResolvedValue(folioDetail());
    vi.mocked(submitFrontDeskAction).mockResolvedValue({});
    renderScreen();
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    let dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(await within(dialog).findByRole("button", { name: "charge" }));
    await user.type(within(dialog).getByLabelText("Amount (GHS)"), "100");
    await user.type(within(dialog).getByLabelText("Description"), "Water");
    await user.click(within(dialog).getByRole("button", { name: "Post charge" }));
    await waitFor(() => expect(loadFrontDeskDetail).toHaveBeenCalledTimes(2));
    await user.click(within(dialog).getByRole("button", { name: "Close" }));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await within(dialog).findByText("Kwame Asante");
    await act(async () => reload.resolve(withPayment(folioDetail(), "p-stale", 5000)));
    // The folio opened afresh shows its own answer, not the late reload's.
    expect(within(dialog).queryByText(/5,000/)).toBeNull();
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

    // Pressed again unchanged, it is the same request under the same reference;
    // a changed form is a new one.
    await user.click(within(dialog).getByRole("button", { name: "Save reservation" }));
    await waitFor(() => expect(submitOperationalMutation).toHaveBeenCalledTimes(2));
    await user.type(within(dialog).getByLabelText("Last name"), "h");
    await user.click(within(dialog).getByRole("button", { name: "Save reservation" }));
    await waitFor(() => expect(submitOperationalMutation).toHaveBeenCalledTimes(3));
    const [first, again, changed] = vi.mocked(submitOperationalMutation).mock.calls.map(([, mutation]) => mutation);
    expect(first?.payload.clientReference).toMatch(/^[0-9a-f-]{36}$/);
    expect(again).toEqual(first);
    expect(changed?.payload.clientReference).not.toBe(first?.payload.clientReference);
    expect(changed?.aggregateId).not.toBe(first?.aggregateId);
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
    await waitFor(() => expect(onNotice).toHaveBeenCalledWith(`Room ${isolate("101")} status updated.`));
  });
});

describe("FrontDeskScreen lists, counts and search", () => {
  const PENDING_ID = "aaaa1111-0000-4000-8000-000000000001";
  const CONFLICT_ID = "bbbb2222-0000-4000-8000-000000000002";
  const today = new Date().toISOString();

  function busyData() {
    return frontDeskData({
      reservations: [
        reservation("res-1", [["r101", "101"]]),
        reservation("res-2", [["r102", "102"]], { status: "PENDING", primaryGuest: { ...guest("Yaw", "Mensah"), phone: "0559999999" } }),
        reservation("res-3", [["r103", "103"]], { status: "CANCELLED", primaryGuest: guest("Ama", "Boateng") }),
      ],
      stays: [
        stay("s1", "r102", "102", { scheduledDeparture: today }),
        stay("s2", "r103", "103", { scheduledDeparture: "2099-01-01T11:00:00.000Z", primaryGuest: guest("Esi", "Darko") }),
        stay("s3", "r101", "101", { status: "CHECKED_OUT", primaryGuest: guest("Old", "Guest") }),
      ],
    });
  }

  function outbox() {
    const payload = (firstName: string, lastName: string, roomIds: string[]) => ({
      guest: { firstName, lastName },
      rooms: roomIds.map((roomId) => ({ roomId, adults: 1, children: 0 })),
      arrivalDate: "2026-12-17",
      departureDate: "2026-12-18",
    });
    return [
      operation(PENDING_ID, "PENDING", { payload: payload("Kofi", "Tetteh", ["r101", "r102"]) }),
      operation(CONFLICT_ID, "CONFLICT", { payload: payload("Abena", "Sarpong", ["r103"]) }),
    ];
  }

  async function renderBusy(search = "") {
    vi.mocked(getDesktopOutbox).mockResolvedValue(outbox());
    const view = render(
      <FrontDeskScreen
        data={busyData()}
        source="CLOUD"
        search={search}
        permissions={ALL_PERMISSIONS}
        currency="GHS"
        currentUserId="user-1"
        propertyName="Harbour View"
        onNotice={vi.fn()}
        onReload={vi.fn(async () => undefined)}
      />,
    );
    // The pending rows arrive with the outbox answer.
    await waitFor(() => expect(tab(/^arrivals/)).toHaveTextContent("arrivals4"));
    return view;
  }

  const rowNames = () => screen.queryAllByRole("listitem").map((item) => item.getAttribute("aria-label"));
  const kpi = (label: string) => screen.getByText(label, { selector: "p" }).nextElementSibling?.textContent;

  it("counts tiles and tabs from the lists, pending reservations included, whatever the search", async () => {
    await renderBusy("no such guest");
    expect([kpi("Available rooms"), kpi("Arrivals"), kpi("In house"), kpi("Due out today")]).toEqual(["2", "4", "2", "1"]);
    const tabs = within(screen.getByRole("group", { name: "Front desk queues" })).getAllByRole("button");
    expect(tabs.map((button) => button.textContent)).toEqual([
      "calendar5",
      "reservations5",
      "rooms3",
      "arrivals4",
      "in house2",
      "departures1",
    ]);
    // The labels are shown as written, lower case, without a capitalising style.
    for (const button of tabs) expect(button.querySelector("span")?.className ?? "").not.toMatch(/capitalize/);
  });

  it("lists each pending room as \"Room \" and its number, a conflict as a sync conflict", async () => {
    const user = userEvent.setup();
    await renderBusy();
    await user.click(tab(/^reservations/));
    const pendingRow = screen.getByRole("listitem", { name: "Kofi Tetteh LOCAL-AAAA1111" });
    expect(pendingRow).toHaveTextContent(/LOCAL-AAAA1111 · Room 101, Room 102 · /);
    expect(pendingRow).toHaveTextContent("pending sync");
    expect(pendingRow).toHaveTextContent("Awaiting cloud");
    const conflictRow = screen.getByRole("listitem", { name: "Abena Sarpong LOCAL-BBBB2222" });
    expect(conflictRow).toHaveTextContent("sync conflict");
    expect(conflictRow).toHaveTextContent("Needs review");

    await user.click(tab(/^arrivals/));
    expect(screen.getByRole("listitem", { name: "Kofi Tetteh LOCAL-AAAA1111" })).toHaveTextContent(/LOCAL-AAAA1111 · Rooms 101, 102 · /);
    expect(screen.getByRole("listitem", { name: "Abena Sarpong LOCAL-BBBB2222" })).toHaveTextContent("Review in Overview");
  });

  it.each([
    ["rooms", "suite", ["Room 102"]],
    ["rooms", "DIRTY", ["Room 103"]],
    ["rooms", "deluxe", ["Room 101", "Room 103"]],
    ["reservations", "res-res-2", ["Yaw Mensah RES-res-2"]],
    ["reservations", "0559999999", ["Yaw Mensah RES-res-2"]],
    ["reservations", "kofi", ["Kofi Tetteh LOCAL-AAAA1111"]],
    ["reservations", "103", ["Ama Boateng RES-res-3"]],
    ["arrivals", "aaaa1111", ["Kofi Tetteh LOCAL-AAAA1111"]],
    ["arrivals", "102", ["Kofi Tetteh LOCAL-AAAA1111", "Yaw Mensah RES-res-2"]],
    ["arrivals", "103", ["Abena Sarpong LOCAL-BBBB2222"]],
    ["arrivals", "OWUSU", ["Efua Owusu RES-res-1"]],
    ["in house", "sty-s2", ["Esi Darko STY-s2"]],
    ["in house", "102", ["Kwame Asante STY-s1"]],
    ["departures", "kwame", ["Kwame Asante STY-s1"]],
    ["departures", "esi", []],
  ])("on %s, the search %j shows %j", async (tabName, search, expected) => {
    const user = userEvent.setup();
    await renderBusy(search);
    await user.click(tab(new RegExp(`^${tabName}`)));
    expect(rowNames()).toEqual(expected);
  });
});

describe("FrontDeskScreen client references of folio lines", () => {
  const UNCONFIRMED = { code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD", message: "The cloud did not confirm this change. Check the guest folio before trying it again." };
  const NOT_SENT = { code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD", message: "This confirmation needs a live cloud connection and was not saved." };
  const REFUSED = new DesktopAuthError("PAYMENT_METHOD_NOT_FOUND", "Choose an active payment method.");
  type Form = "payment" | "split payment" | "charge";
  type Between = "nothing" | "a changed amount" | "a visit to the ledger";

  async function fill(dialog: HTMLElement, user: ReturnType<typeof userEvent.setup>, form: Form, amount: string) {
    await user.click(within(dialog).getByRole("button", { name: form === "charge" ? "charge" : "payment" }));
    if (form === "charge") {
      const price = within(dialog).getByLabelText("Amount (GHS)");
      await user.clear(price);
      await user.type(price, amount);
      const description = within(dialog).getByLabelText("Description");
      if ((description as HTMLInputElement).value === "") await user.type(description, "Laundry");
      return;
    }
    if (form === "split payment" && within(dialog).queryAllByRole("group", { name: /^Tender/ }).length < 2) {
      await user.click(within(dialog).getByRole("button", { name: "Add payment method" }));
    }
    const tenders = within(dialog).getAllByRole("group", { name: /^Tender/ });
    for (const [index, tender] of tenders.entries()) {
      const field = within(tender).getByLabelText("Amount (GHS)");
      await user.clear(field);
      await user.type(field, index === 0 ? amount : "100");
      await user.selectOptions(within(tender).getByLabelText("Method"), "pm-cash");
    }
  }

  const submitOf = (dialog: HTMLElement, form: Form) =>
    within(dialog).getByRole("button", { name: form === "charge" ? "Post charge" : "Record payment" });

  it.each<[Form, string, Between, boolean, unknown]>([
    ["payment", "left unconfirmed", "nothing", true, UNCONFIRMED],
    ["payment", "left unconfirmed", "a visit to the ledger", true, UNCONFIRMED],
    ["payment", "left unconfirmed", "a changed amount", false, UNCONFIRMED],
    ["payment", "confirmed", "nothing", false, {}],
    ["payment", "refused by the cloud", "nothing", false, REFUSED],
    ["payment", "never sent", "nothing", false, NOT_SENT],
    ["split payment", "left unconfirmed", "nothing", true, UNCONFIRMED],
    ["split payment", "confirmed", "nothing", false, {}],
    ["charge", "left unconfirmed", "nothing", true, UNCONFIRMED],
    ["charge", "refused by the cloud", "nothing", false, REFUSED],
  ])("a %s %s, then %s: sent again under the same reference %s", async (form, _outcome, between, same, first) => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail).mockResolvedValue(folioDetail());
    if (first instanceof DesktopAuthError || (typeof first === "object" && first !== null && "code" in first)) {
      vi.mocked(submitFrontDeskAction).mockRejectedValueOnce(first).mockResolvedValue({});
    } else {
      vi.mocked(submitFrontDeskAction).mockResolvedValue(first);
    }
    renderScreen();
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await within(dialog).findByRole("button", { name: "ledger" });
    await fill(dialog, user, form, "500");
    await user.click(submitOf(dialog, form));
    await waitFor(() => expect(submitOf(dialog, form)).toBeEnabled());

    if (between === "a visit to the ledger") {
      await user.click(within(dialog).getByRole("button", { name: "ledger" }));
      await fill(dialog, user, form, "500");
    } else if (between === "a changed amount") {
      await fill(dialog, user, form, "600");
    }
    await user.click(submitOf(dialog, form));
    await waitFor(() => expect(submitFrontDeskAction).toHaveBeenCalledTimes(2));

    const [sentFirst, sentAgain] = vi.mocked(submitFrontDeskAction).mock.calls.map(([, action]) => action);
    expect(sentFirst?.payload.clientReference).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    if (same) expect(sentAgain).toEqual(sentFirst);
    else expect(sentAgain?.payload.clientReference).not.toBe(sentFirst?.payload.clientReference);
  });

  it("sends no reference with actions that add no folio line", async () => {
    const user = userEvent.setup();
    vi.mocked(submitFrontDeskAction).mockResolvedValue({});
    renderScreen();
    await user.click(tab(/rooms/i));
    const card = screen.getByRole("listitem", { name: "Room 101" });
    await user.selectOptions(within(card).getByLabelText("Status of room 101"), "DIRTY");
    await user.click(within(card).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(submitFrontDeskAction).toHaveBeenCalledTimes(1));
    expect(vi.mocked(submitFrontDeskAction).mock.calls[0]?.[1].payload).toEqual({ status: "DIRTY" });
  });
});

describe("FrontDeskScreen after an action the cloud did not confirm", () => {
  const UNCONFIRMED = { code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD", message: "The cloud did not confirm this change. Check the guest folio before trying it again." };
  type User = ReturnType<typeof userEvent.setup>;
  const today = new Date();
  const dayKey = (date: Date) =>
    `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;

  // Rooms 101 and 104 free, the folio's guest in 102 until the day after tomorrow, an arrival booked for 103.
  const deskData = () =>
    frontDeskData({
      rooms: [room("r101", "101"), room("r102", "102", { currentStatus: "OCCUPIED" }), room("r103", "103", { currentStatus: "RESERVED" }), room("r104", "104")],
      reservations: [
        reservation("res-1", [["r103", "103"]], { arrivalDate: dayKey(today), departureDate: dayKey(new Date(today.getTime() + 86_400_000)) }),
      ],
      stays: [stay("s1", "r102", "102", { scheduledArrival: "2026-01-01T14:00:00.000Z", scheduledDeparture: new Date(today.getTime() + 2 * 86_400_000).toISOString() })],
    });

  async function openFolioSection(user: User, section: string) {
    await user.click(tab(/in house/i));
    await user.click(screen.getByRole("button", { name: "Folio" }));
    const dialog = await screen.findByRole("dialog", { name: "Guest folio" });
    await user.click(await within(dialog).findByRole("button", { name: section }));
    return dialog;
  }
  const formSubmit = (scope: HTMLElement, formName: string | RegExp) =>
    within(scope).getByRole("form", { name: formName }).querySelector<HTMLButtonElement>("button[type=submit]")!;

  // Each kind: how the clerk sends it, and the button that must stay closed until the cloud was read again.
  const KINDS: Array<[string, (user: User) => Promise<() => HTMLButtonElement>]> = [
    [
      "ROOM_STATUS",
      async (user) => {
        await user.click(tab(/rooms/i));
        const card = screen.getByRole("listitem", { name: "Room 101" });
        await user.selectOptions(within(card).getByLabelText("Status of room 101"), "CLEANING");
        await user.click(within(card).getByRole("button", { name: "Save" }));
        return () => within(screen.getByRole("listitem", { name: "Room 101" })).getByRole("button", { name: "Save" });
      },
    ],
    [
      "CHECK_IN",
      async (user) => {
        await user.click(screen.getByRole("button", { name: "Check in" }));
        const dialog = screen.getByRole("dialog", { name: "Check in guest" });
        await user.selectOptions(within(dialog).getByLabelText("Booked room"), "r103");
        await user.click(within(dialog).getByRole("button", { name: "Complete check-in" }));
        return () => formSubmit(screen.getByRole("dialog", { name: "Check in guest" }), "Check in guest");
      },
    ],
    [
      "RECORD_PAYMENT",
      async (user) => {
        const dialog = await openFolioSection(user, "payment");
        await user.selectOptions(within(dialog).getByLabelText("Method"), "pm-cash");
        await user.click(formSubmit(dialog, "Record a confirmed payment"));
        return () => formSubmit(dialog, "Record a confirmed payment");
      },
    ],
    [
      "RECORD_SPLIT_PAYMENT",
      async (user) => {
        const dialog = await openFolioSection(user, "payment");
        await user.click(within(dialog).getByRole("button", { name: "Add payment method" }));
        for (const tender of within(dialog).getAllByRole("group", { name: /^Tender/ })) {
          await user.clear(within(tender).getByLabelText("Amount (GHS)"));
          await user.type(within(tender).getByLabelText("Amount (GHS)"), "100");
          await user.selectOptions(within(tender).getByLabelText("Method"), "pm-cash");
        }
        await user.click(formSubmit(dialog, "Record a confirmed payment"));
        return () => formSubmit(dialog, "Record a confirmed payment");
      },
    ],
    [
      "ADD_CHARGE",
      async (user) => {
        const dialog = await openFolioSection(user, "charge");
        await user.type(within(dialog).getByLabelText("Amount (GHS)"), "2500");
        await user.type(within(dialog).getByLabelText("Description"), "Laundry");
        await user.click(formSubmit(dialog, "Post a folio charge"));
        return () => formSubmit(dialog, "Post a folio charge");
      },
    ],
    [
      "EXTEND_STAY",
      async (user) => {
        const dialog = await openFolioSection(user, "manage");
        const field = within(dialog).getByLabelText("New departure");
        await user.type(field, dayKey(new Date(today.getTime() + 5 * 86_400_000)));
        await user.click(formSubmit(dialog, "Extend departure"));
        return () => formSubmit(dialog, "Extend departure");
      },
    ],
    [
      "TRANSFER_ROOM",
      async (user) => {
        const dialog = await openFolioSection(user, "manage");
        await user.selectOptions(within(dialog).getByLabelText("Destination"), "r104");
        await user.type(within(within(dialog).getByRole("form", { name: "Transfer room" })).getByLabelText("Reason"), "Noisy air conditioner");
        await user.click(formSubmit(dialog, "Transfer room"));
        return () => formSubmit(dialog, "Transfer room");
      },
    ],
    [
      "UPDATE_GUEST",
      async (user) => {
        const dialog = await openFolioSection(user, "guest");
        await user.click(formSubmit(dialog, "Correct checked-in guest details"));
        return () => formSubmit(dialog, "Correct checked-in guest details");
      },
    ],
    [
      "OWNER_HOUSE_TRANSFER",
      async (user) => {
        const dialog = await openFolioSection(user, "owner house");
        await user.selectOptions(within(dialog).getByLabelText("Independent approver"), "user-2");
        await user.type(within(dialog).getByLabelText("Approval reference"), "MD-77");
        await user.type(within(dialog).getByLabelText("Purpose"), "Owner's guest");
        await user.click(formSubmit(dialog, /^Transfer .* outstanding balance$/));
        return () => formSubmit(dialog, /^Transfer .* outstanding balance$/);
      },
    ],
    [
      "CHECK_OUT",
      async (user) => {
        const dialog = await openFolioSection(user, "check out");
        await user.click(formSubmit(dialog, "Close this stay"));
        return () => formSubmit(dialog, "Close this stay");
      },
    ],
  ];

  it.each(KINDS)("%s: reads the cloud again before the form may be sent again", async (kind, send) => {
    const user = userEvent.setup();
    vi.mocked(loadFrontDeskDetail).mockResolvedValue(folioDetail());
    vi.mocked(submitFrontDeskAction).mockRejectedValue(UNCONFIRMED);
    const reload = deferred<void>();
    const onReload = vi.fn(() => reload.promise);
    render(
      <FrontDeskScreen
        data={deskData()}
        source="CLOUD"
        search=""
        permissions={ALL_PERMISSIONS}
        currency="GHS"
        currentUserId="user-1"
        propertyName="Harbour View"
        onNotice={vi.fn()}
        onReload={onReload}
      />,
    );
    const button = await send(user);
    await waitFor(() => expect(onReload).toHaveBeenCalledTimes(1));
    expect(vi.mocked(submitFrontDeskAction).mock.calls[0]?.[1].kind).toBe(kind);
    // While the cloud is read again, nothing may be sent a second time.
    expect(button()).toBeDisabled();
    await act(async () => reload.resolve());
    await waitFor(() => expect(button()).toBeEnabled());
    expect(screen.getAllByText(UNCONFIRMED.message).length).toBeGreaterThan(0);
    if (kind !== "ROOM_STATUS" && kind !== "CHECK_IN") {
      // The folio itself was read again too, after the front desk.
      expect(loadFrontDeskDetail).toHaveBeenCalledTimes(2);
    }
    expect(submitFrontDeskAction).toHaveBeenCalledTimes(1);
  });
});
