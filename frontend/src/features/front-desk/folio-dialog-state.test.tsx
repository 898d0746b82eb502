import { act, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { getDesktopOutbox } from "../../lib/status-commands";
import { deferred } from "../../test/fixtures";
import { loadFrontDeskDetail, submitFrontDeskAction } from "../operations/operations-commands";
import type { FrontDeskDetail } from "../operations/operations-schemas";
import { allowSlowForms, folioDetail, stay } from "../operations/test-fixtures";
import { printReceiptSection } from "../printing";
import { renderScreen, sectionPrinted, tab } from "./front-desk-test-screen";
import { forgetLineReferences } from "./folio-line-references";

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
