import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { getDesktopOutbox } from "../../lib/status-commands";
import { deferred } from "../../test/fixtures";
import { loadFrontDeskDetail, submitFrontDeskAction } from "../operations/operations-commands";
import { allowSlowForms, folioDetail, frontDeskData, reservation, room, stay } from "../operations/test-fixtures";
import { FrontDeskScreen } from "./FrontDeskScreen";
import { ALL_PERMISSIONS, renderScreen, tab } from "./front-desk-test-screen";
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
