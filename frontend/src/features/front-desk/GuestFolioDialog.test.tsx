import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { FrontDeskDetail } from "../operations/operations-schemas";
import { allowSlowForms, folioDetail, frontDeskData, room } from "../operations/test-fixtures";
import { ledgerCharges } from "./folio-ledger";
import type { FolioActionRunner } from "./folio-form";
import { GuestFolioDialog, type FolioSection } from "./GuestFolioDialog";

allowSlowForms();

const ALL = { canUpdateGuest: true, canReceive: true, canManageOwnerHouse: true, canManageStay: true, canCheckOut: true };

function renderFolio(section: FolioSection, changes: Partial<Parameters<typeof GuestFolioDialog>[0]> = {}) {
  const onAction = vi.fn<FolioActionRunner>(async () => true);
  const view = render(
    <GuestFolioDialog
      detail={folioDetail()}
      data={frontDeskData()}
      currency="GHS"
      currentUserId="user-1"
      {...ALL}
      section={section}
      setSection={vi.fn()}
      saving={false}
      error={null}
      onAction={onAction}
      onPrint={vi.fn()}
      {...changes}
    />,
  );
  return { onAction, ...view };
}

const submit = (name: string) => userEvent.setup().click(screen.getByRole("button", { name }));

describe("GuestFolioDialog sections", () => {
  it.each([
    [{ canReceive: true }, ["ledger", "payment", "charge"]],
    [{ canReceive: true, canManageOwnerHouse: true }, ["ledger", "payment", "charge", "owner house"]],
    [{ canManageOwnerHouse: true, canCheckOut: true }, ["ledger", "check out"]],
    [ALL, ["ledger", "guest", "payment", "charge", "owner house", "manage", "check out"]],
  ])("offers the buttons the permissions allow: %o", (access, labels) => {
    const none = { canUpdateGuest: false, canReceive: false, canManageOwnerHouse: false, canManageStay: false, canCheckOut: false };
    renderFolio("LEDGER", { ...none, ...access });
    const group = screen.getByRole("group", { name: "Folio sections" });
    expect(within(group).getAllByRole("button").map((button) => button.textContent)).toEqual(labels);
  });
});

describe("FolioLedger", () => {
  const withReversal = (amount: number): FrontDeskDetail["summary"]["stay"]["folios"][number]["charges"] => [
    { id: "c1", description: "Room night", postedAt: "2026-12-16T00:00:00.000Z", totalAmount: 20000, reversalOfId: null },
    { id: "c2", description: "Minibar", postedAt: "2026-12-16T10:00:00.000Z", totalAmount: 5000, reversalOfId: null },
    { id: "c3", description: "Reversal: Minibar", postedAt: "2026-12-16T11:00:00.000Z", totalAmount: amount, reversalOfId: "c2" },
  ];

  it("folds a reversing entry into the charge it reverses, so the lines add up to the total", () => {
    const detail = folioDetail({ charges: withReversal(-5000) });
    const lines = ledgerCharges(detail);
    expect(lines.map((line) => [line.charge.id, line.amount, line.reversed])).toEqual([
      ["c1", 20000, false],
      ["c2", 0, true],
    ]);
    expect(lines.reduce((sum, line) => sum + line.amount, 0)).toBe(20000);
  });

  it("lists a reversal whose charge is not on the folio as it is", () => {
    const charges = withReversal(-5000).filter((charge) => charge.id !== "c2");
    expect(ledgerCharges(folioDetail({ charges })).map((line) => [line.charge.id, line.amount])).toEqual([
      ["c1", 20000],
      ["c3", -5000],
    ]);
  });

  it("shows the net value and the payments with a minus sign", () => {
    renderFolio("LEDGER", { detail: folioDetail({ charges: withReversal(-5000) }) });
    const charges = within(screen.getByRole("region", { name: "Charges" }));
    expect(charges.queryByText("Reversal: Minibar")).toBeNull();
    expect(charges.getByText("Minibar").closest("li")).toHaveTextContent(/GHS\s?0\.00|GH₵\s?0\.00/);
    const payments = within(screen.getByRole("region", { name: "Payments" }));
    expect(payments.getByText("Cash").closest("li")?.textContent).toContain("\u2212");
  });
});

describe("RecordPaymentForm", () => {
  it("prefills the balance, adds up to six tenders and sends a split payment", async () => {
    const user = userEvent.setup();
    const { onAction } = renderFolio("PAYMENT");
    expect(screen.getByLabelText("Amount (GHS)")).toHaveValue(20000);
    expect(screen.getByRole("button", { name: "Remove tender 1" })).toBeDisabled();
    const add = screen.getByRole("button", { name: "Add payment method" });
    for (let i = 0; i < 5; i += 1) await user.click(add);
    expect(screen.getAllByLabelText("Amount (GHS)")).toHaveLength(6);
    expect(add).toBeDisabled();
    for (let i = 6; i > 2; i -= 1) await user.click(screen.getByRole("button", { name: `Remove tender ${i}` }));

    const [first, second] = screen.getAllByRole("group", { name: /^Tender/ });
    if (first === undefined || second === undefined) throw new Error("two tenders expected");
    expect(within(first).getAllByRole("option").map((o) => o.textContent)).toEqual(["Select method", "Cash", "Card"]);
    await user.clear(within(first).getByLabelText("Amount (GHS)"));
    await user.type(within(first).getByLabelText("Amount (GHS)"), "15000");
    await user.selectOptions(within(first).getByLabelText("Method"), "pm-cash");
    await user.type(within(second).getByLabelText("Amount (GHS)"), "5000");
    await submit("Record payment");
    expect(onAction).not.toHaveBeenCalled(); // the second tender has no method yet
    await user.selectOptions(within(second).getByLabelText("Method"), "pm-card");
    await user.type(within(second).getByLabelText("Reference"), " TX-77 ");
    await submit("Record payment");
    expect(onAction).toHaveBeenCalledWith(
      {
        kind: "RECORD_SPLIT_PAYMENT",
        resourceId: "s1",
        payload: {
          payments: [
            { paymentMethodId: "pm-cash", amount: 15000 },
            { paymentMethodId: "pm-card", amount: 5000, reference: "TX-77" },
          ],
        },
      },
      "Split payment recorded atomically and folio refreshed.",
    );
  });

  it("sends one tender as a flat payment and refuses an amount of 0", async () => {
    const user = userEvent.setup();
    const { onAction } = renderFolio("PAYMENT", { detail: folioDetail({ balance: -500 }) });
    expect(screen.getByLabelText("Amount (GHS)")).toHaveValue(0);
    await user.selectOptions(screen.getByLabelText("Method"), "pm-cash");
    await submit("Record payment");
    expect(onAction).not.toHaveBeenCalled();
    await user.type(screen.getByLabelText("Amount (GHS)"), "1200");
    await submit("Record payment");
    expect(onAction).toHaveBeenCalledWith(
      { kind: "RECORD_PAYMENT", resourceId: "s1", payload: { paymentMethodId: "pm-cash", amount: 1200 } },
      "Payment recorded and folio refreshed.",
    );
  });
});

describe("the other folio forms", () => {
  it("posts a charge with the description as typed", async () => {
    const user = userEvent.setup();
    const { onAction } = renderFolio("CHARGE");
    await submit("Post charge");
    expect(onAction).not.toHaveBeenCalled();
    await user.selectOptions(screen.getByLabelText("Type"), "FOOD");
    await user.type(screen.getByLabelText("Amount (GHS)"), "3500");
    await user.type(screen.getByLabelText("Description"), "Room service ");
    await submit("Post charge");
    expect(onAction).toHaveBeenCalledWith(
      { kind: "ADD_CHARGE", resourceId: "s1", payload: { chargeType: "FOOD", description: "Room service ", quantity: 1, unitPrice: 3500 } },
      "Charge posted and folio refreshed.",
    );
  });

  it("checks out without a payment when the amount is 0 but keeps the reference", async () => {
    const user = userEvent.setup();
    const { onAction } = renderFolio("CHECK_OUT");
    expect(screen.getByText(/Verified balance:/)).toBeInTheDocument();
    await user.clear(screen.getByLabelText("Payment amount"));
    await user.type(screen.getByLabelText("Payment amount"), "0");
    await user.selectOptions(screen.getByLabelText("Method"), "pm-cash");
    await user.type(screen.getByLabelText("Reference"), "REF-1");
    await submit("Settle and check out");
    expect(onAction).toHaveBeenCalledWith(
      { kind: "CHECK_OUT", resourceId: "s1", payload: { stayId: "s1", paymentReference: "REF-1" } },
      "Guest checked out and room marked dirty.",
    );
  });

  it("updates the guest with every field trimmed", async () => {
    const user = userEvent.setup();
    const { onAction } = renderFolio("GUEST");
    await user.clear(screen.getByLabelText("Phone"));
    await user.type(screen.getByLabelText("Address"), " 4 Ring Road ");
    await submit("Save guest details");
    expect(onAction).toHaveBeenCalledWith(
      {
        kind: "UPDATE_GUEST",
        resourceId: "guest-kwame",
        payload: {
          firstName: "Kwame",
          lastName: "Asante",
          email: "",
          phone: "",
          alternatePhone: "",
          identificationType: "",
          identificationNumber: "",
          address: "4 Ring Road",
          notes: "",
        },
      },
      "Guest details updated and audit history recorded.",
    );
  });

  it("cannot transfer the room when no other room is available", async () => {
    const data = frontDeskData({ rooms: [room("r101", "101"), room("r102", "102", { currentStatus: "DIRTY" })] });
    const { onAction } = renderFolio("MANAGE", { data });
    const destination = screen.getByLabelText("Destination");
    expect(within(destination).getAllByRole("option")).toHaveLength(1);
    await userEvent.setup().type(screen.getAllByLabelText("Reason")[1] as HTMLElement, "Noise complaint");
    await submit("Transfer room");
    expect(onAction).not.toHaveBeenCalled();
  });

  it("extends the stay with the chosen date and no empty reason", async () => {
    const { onAction } = renderFolio("MANAGE");
    const date = screen.getByLabelText("New departure");
    expect(date).toHaveAttribute("min", new Date("2026-12-18T11:00:00.000Z").toLocaleDateString("en-CA"));
    // No date is put in for the clerk: an untouched form sends nothing.
    expect(date).toHaveValue("");
    await submit("Extend stay");
    expect(onAction).not.toHaveBeenCalled();
    await userEvent.setup().type(date, "2026-12-21");
    await submit("Extend stay");
    expect(onAction).toHaveBeenCalledWith({ kind: "EXTEND_STAY", resourceId: "s1", payload: { departureDate: "2026-12-21" } }, "Stay departure updated.");
  });
});

describe("OwnerHouseTransferForm", () => {
  async function fill(user: ReturnType<typeof userEvent.setup>) {
    await user.selectOptions(screen.getByLabelText("Independent approver"), "user-2");
    await user.type(screen.getByLabelText("Approval reference"), "MD-14");
    await user.type(screen.getByLabelText("Purpose"), "Owner's guest");
  }

  it("never offers the signed-in user and blocks the transfer when nobody else may approve", async () => {
    const only = { ...folioDetail(), ownerHouseApprovers: [{ id: "user-1", firstName: "Ama", lastName: "Mensah" }] };
    const { onAction } = renderFolio("OWNER_HOUSE", { detail: only });
    expect(within(screen.getByLabelText("Independent approver")).getAllByRole("option").map((o) => o.textContent)).toEqual(["Select approver"]);
    expect(screen.getByText("No independent approver is available for this posting.")).toBeInTheDocument();
    await userEvent.setup().type(screen.getByLabelText("Approval reference"), "MD-14");
    await submit("Transfer to Owner/MD");
    expect(onAction).not.toHaveBeenCalled();
  });

  it("sets recoverable by classification", async () => {
    const user = userEvent.setup();
    const { onAction } = renderFolio("OWNER_HOUSE");
    const classification = screen.getByLabelText("Classification");
    await user.selectOptions(classification, "OWNER_AUTHORISED_DISCOUNT");
    await user.selectOptions(classification, "OWNER_PERSONAL_CONSUMPTION");
    expect(screen.getByLabelText("Recover from Owner/MD")).not.toBeChecked();
    await user.selectOptions(classification, "OWNER_CREDIT_PURCHASE");
    expect(screen.queryByLabelText("Recover from Owner/MD")).toBeNull();
    await fill(user);
    await submit("Transfer to Owner/MD");
    expect(onAction.mock.calls[0]?.[0]).toMatchObject({
      kind: "OWNER_HOUSE_TRANSFER",
      resourceId: "s1",
      payload: { type: "OWNER_CREDIT_PURCHASE", beneficiary: "Kwame Asante", approvedById: "user-2", approvalReference: "MD-14", purpose: "Owner's guest", recoverable: true },
    });
  });

  it("keeps one client reference through failed attempts and takes a new one after success", async () => {
    const user = userEvent.setup();
    const outcomes = [false, false, true, true];
    const onAction = vi.fn<FolioActionRunner>(async () => outcomes.shift() ?? true);
    renderFolio("OWNER_HOUSE", { onAction });
    await fill(user);
    for (let attempt = 0; attempt < 4; attempt += 1) await submit("Transfer to Owner/MD");
    const references = onAction.mock.calls.map(([action]) => action.payload.clientReference);
    expect(references).toHaveLength(4);
    expect(references[0]).toMatch(/^[0-9a-f-]{36}$/);
    expect(references[1]).toBe(references[0]);
    expect(references[2]).toBe(references[0]);
    expect(references[3]).not.toBe(references[0]);
  });

  it("keeps the stay's reference when the clerk leaves the section and comes back, until the transfer succeeds", async () => {
    const user = userEvent.setup();
    const outcomes = [false, true, true];
    const onAction = vi.fn<FolioActionRunner>(async () => outcomes.shift() ?? true);
    const { rerender } = renderFolio("OWNER_HOUSE", { onAction });
    await fill(user);
    await submit("Transfer to Owner/MD");
    const show = (section: FolioSection) =>
      rerender(
        <GuestFolioDialog
          detail={folioDetail()}
          data={frontDeskData()}
          currency="GHS"
          currentUserId="user-1"
          {...ALL}
          section={section}
          setSection={vi.fn()}
          saving={false}
          error={null}
          onAction={onAction}
          onPrint={vi.fn()}
        />,
      );
    show("LEDGER");
    expect(screen.queryByLabelText("Purpose")).toBeNull();
    show("OWNER_HOUSE");
    await fill(user);
    await submit("Transfer to Owner/MD");
    await fill(user);
    await submit("Transfer to Owner/MD");
    const references = onAction.mock.calls.map(([action]) => action.payload.clientReference);
    expect(references).toHaveLength(3);
    expect(references[1]).toBe(references[0]);
    expect(references[2]).not.toBe(references[0]);
  });
});

describe("GuestFolioDialog amounts to the currency's last digit", () => {
  it.each([
    ["PAYMENT", "Record payment", "Amount (KWD)", (payload: Record<string, unknown>) => payload.amount],
    ["CHECK_OUT", "Settle and check out", "Payment amount", (payload: Record<string, unknown>) => payload.paymentAmount],
  ] as const)("prefills %s with a 3-decimal balance as it is and sends it unrounded", async (section, button, label, amountOf) => {
    const user = userEvent.setup();
    const { onAction } = renderFolio(section, { detail: folioDetail({ balance: 5000.125 }), currency: "KWD" });
    const field = screen.getByLabelText(label) as HTMLInputElement;
    expect(field.value).toBe("5000.125");
    // The page's own step check lets the verified balance through.
    expect(field.checkValidity()).toBe(true);
    await user.selectOptions(screen.getByLabelText("Method"), "pm-cash");
    await user.click(screen.getByRole("button", { name: button }));
    expect(amountOf(onAction.mock.calls[0]![0].payload)).toBe(5000.125);
  });

  it("shows a 3-decimal total with its third digit", () => {
    renderFolio("LEDGER", { detail: folioDetail({ balance: 5000.125 }), currency: "KWD" });
    expect(screen.getByText("Balance due").nextElementSibling?.textContent).toMatch(/5,000\.125/);
  });
});
