import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { REPLY_INVALID_CODE } from "../../lib/define-command";
import { deferred } from "../../test/fixtures";
import { loadOwnerHouse, reverseOwnerHouse, settleOwnerHouse, type OwnerHouseReport } from "./owner-house-commands";
import { OWNER_HOUSE_FAILURE, currentUtcMonth, formatMoney } from "./owner-house-format";
import { MANAGER_ID, report, transaction } from "./owner-house-test-data";
import { OwnerHouseScreen } from "./OwnerHouseScreen";
import { withoutIsolates } from "../../lib/bidi-text";

vi.mock("./owner-house-commands", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./owner-house-commands")>()),
  loadOwnerHouse: vi.fn(),
  settleOwnerHouse: vi.fn(),
  reverseOwnerHouse: vi.fn(),
}));

// Whole screens render here; a busy machine must not fail them on time alone.
vi.setConfig({ testTimeout: 30_000 });

const load = vi.mocked(loadOwnerHouse);
const settle = vi.mocked(settleOwnerHouse);
const reverse = vi.mocked(reverseOwnerHouse);
const REFUSED = new DesktopAuthError("DESKTOP_CLOUD_UNREACHABLE", "The cloud cannot be reached. Local data remains available.");

async function renderScreen(access: { canManage?: boolean; canReverse?: boolean } = {}) {
  render(
    <OwnerHouseScreen canManage={access.canManage ?? true} canReverse={access.canReverse ?? true} currentUserId={MANAGER_ID} />,
  );
  await act(async () => {});
  return userEvent.setup({ delay: null });
}

function tile(label: string): string {
  return screen.getByText(label).nextElementSibling!.textContent!;
}

function row(label: string): HTMLElement {
  return screen.getByText(label).closest("tr")!;
}

beforeEach(() => {
  load.mockReset();
  settle.mockReset();
  reverse.mockReset();
});

describe("OwnerHouseScreen statement", () => {
  it("loads this UTC month and shows the tiles and the ledger", async () => {
    load.mockResolvedValue(report(currentUtcMonth()));
    await renderScreen();

    expect(load).toHaveBeenCalledWith(currentUtcMonth());
    expect(screen.getByLabelText("Reporting month")).toHaveValue(currentUtcMonth());
    expect(tile("Outstanding from Owner")).toBe(formatMoney("EUR", 1250.5));
    expect(tile("Cost implication")).toBe(formatMoney("EUR", 120));
    expect(tile("Settlements")).toBe(formatMoney("EUR", 500));
    const posted = row("Stay t1");
    expect(within(posted).getByText("FRONT DESK STAY")).toBeInTheDocument();
    expect(within(posted).getByText("ROOM CHARGE")).toBeInTheDocument();
    expect(within(posted).getByText("JV-t1")).toBeInTheDocument();
    expect(within(posted).getByRole("button", { name: "Reverse" })).toBeInTheDocument();
    // A row without a source label shows its number, and a reversed row offers no reversal.
    const reversed = row("OH-t2");
    expect(within(reversed).getByText("REVERSED")).toBeInTheDocument();
    expect(within(reversed).queryByRole("button", { name: "Reverse" })).toBeNull();
  });

  it("shows the empty ledger text when the month has no postings", async () => {
    load.mockResolvedValue(report("2025-07", { transactions: [] }));
    await renderScreen();
    expect(screen.getByText("No House Account transactions")).toBeInTheDocument();
    expect(screen.getByText("Room and POS postings will appear here after approval.")).toBeInTheDocument();
  });

  it("gives a view-only user the reporting note and no actions", async () => {
    load.mockResolvedValue(report("2025-07"));
    await renderScreen({ canManage: false, canReverse: false });
    expect(
      screen.getByText(/Your role has reporting access only\. Operational room and POS users post charges/),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Record settlement" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Reverse" })).toBeNull();
  });

  it("lets a reverser reverse without offering settlements", async () => {
    load.mockResolvedValue(report("2025-07"));
    await renderScreen({ canManage: false, canReverse: true });
    expect(screen.queryByRole("button", { name: "Record settlement" })).toBeNull();
    expect(screen.getByRole("button", { name: "Reverse" })).toBeInTheDocument();
  });

  it("shows only the month selected last when answers cross", async () => {
    const first = deferred<OwnerHouseReport>();
    const july = deferred<OwnerHouseReport>();
    const june = deferred<OwnerHouseReport>();
    load.mockReturnValueOnce(first.promise).mockReturnValueOnce(july.promise).mockReturnValueOnce(june.promise);
    await renderScreen();
    const month = screen.getByLabelText("Reporting month");
    fireEvent.change(month, { target: { value: "2025-07" } });
    fireEvent.change(month, { target: { value: "2025-06" } });
    await act(async () => june.resolve(report("2025-06", { currency: "EUR", summary: { ...report("x").summary, standardValue: 66 } })));
    await act(async () => july.resolve(report("2025-07", { summary: { ...report("x").summary, standardValue: 77 } })));
    await act(async () => first.resolve(report("first", { summary: { ...report("x").summary, standardValue: 11 } })));
    expect(tile("Standard value")).toBe(formatMoney("EUR", 66));
    expect(load.mock.calls.map(([m]) => m)).toEqual([currentUtcMonth(), "2025-07", "2025-06"]);
  });

  it("drops a refresh answer for a month that is no longer selected", async () => {
    load.mockResolvedValueOnce(report("2025-07", { summary: { ...report("x").summary, standardValue: 7 } }));
    const user = await renderScreen();
    const refresh = deferred<OwnerHouseReport>();
    const june = deferred<OwnerHouseReport>();
    load.mockReturnValueOnce(refresh.promise).mockReturnValueOnce(june.promise);
    await user.click(screen.getByRole("button", { name: "Refresh" }));
    fireEvent.change(screen.getByLabelText("Reporting month"), { target: { value: "2025-06" } });
    await act(async () => june.resolve(report("2025-06", { summary: { ...report("x").summary, standardValue: 6 } })));
    await act(async () => refresh.resolve(report("2025-07", { summary: { ...report("x").summary, standardValue: 70 } })));
    expect(tile("Standard value")).toBe(formatMoney("EUR", 6));
    // A late failure of the dropped refresh does not reach the screen either.
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("lets no load started before a settlement overwrite the reload that follows it", async () => {
    load.mockResolvedValueOnce(report("2025-07"));
    const user = await renderScreen();
    const before = deferred<OwnerHouseReport>();
    const after = deferred<OwnerHouseReport>();
    load.mockReturnValueOnce(before.promise).mockReturnValueOnce(after.promise);
    await user.click(screen.getByRole("button", { name: "Refresh" }));
    settle.mockResolvedValue(undefined);
    await openForm(user);
    await fill(user);
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    await act(async () => after.resolve(report("2025-07", { summary: { ...report("x").summary, outstandingBalance: 1050.25 } })));
    await act(async () => before.resolve(report("2025-07")));
    expect(tile("Outstanding from Owner")).toBe(formatMoney("EUR", 1050.25));
    expect(screen.getByRole("button", { name: "Refresh" })).toBeEnabled();
  });

  it("sets the cloud's names apart in the ledger", async () => {
    const override = "\u202e";
    load.mockResolvedValue(
      report("2025-07", { transactions: [transaction("t1", { approvedBy: { id: "ap-1", firstName: `${override}Kwame`, lastName: "Boateng" } })] }),
    );
    await renderScreen();
    expect(screen.getByText(`${override}Kwame`).tagName).toBe("BDI");
    expect(screen.getByText("Boateng").tagName).toBe("BDI");
    expect(screen.getByText("Stay t1").tagName).toBe("BDI");
  });

  it("keeps the shown report after a failed load and shows the fixed text, or the validator's", async () => {
    load.mockResolvedValueOnce(report("2025-07"));
    await renderScreen();
    load.mockRejectedValueOnce(REFUSED);
    fireEvent.change(screen.getByLabelText("Reporting month"), { target: { value: "" } });
    await act(async () => {});
    expect(load).toHaveBeenLastCalledWith("");
    expect(screen.getByRole("alert")).toHaveTextContent(OWNER_HOUSE_FAILURE);
    expect(tile("Outstanding from Owner")).toBe(formatMoney("EUR", 1250.5));

    const validatorText = '[{"code":"invalid_type","path":["balance"],"message":"Invalid input"}]';
    load.mockRejectedValueOnce(new DesktopAuthError(REPLY_INVALID_CODE, validatorText));
    fireEvent.change(screen.getByLabelText("Reporting month"), { target: { value: "2025-05" } });
    await act(async () => {});
    expect(screen.getByRole("alert")).toHaveTextContent(validatorText);
  });
});

describe("OwnerHouseScreen reversal", () => {
  it("needs four characters after trimming and reloads after a reversal", async () => {
    load.mockResolvedValue(report("2025-07"));
    const user = await renderScreen();
    await user.click(screen.getByRole("button", { name: "Reverse" }));
    const reason = screen.getByPlaceholderText("Reversal reason");
    const confirm = within(row("Stay t1")).getByRole("button", { name: "Reverse" });
    await user.type(reason, "  abc  ");
    expect(confirm).toBeDisabled();
    await user.clear(reason);
    await user.type(reason, " abcd ");
    expect(confirm).toBeEnabled();

    reverse.mockResolvedValue(undefined);
    await user.click(confirm);
    expect(reverse).toHaveBeenCalledWith("t1", " abcd ");
    expect(await screen.findByRole("status")).toHaveTextContent("The transaction was reversed with its linked accounting trail.");
    expect(screen.queryByPlaceholderText("Reversal reason")).toBeNull();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("disables Reverse while the reversal is in flight and keeps the reason after a failure", async () => {
    load.mockResolvedValue(report("2025-07"));
    const user = await renderScreen();
    await user.click(screen.getByRole("button", { name: "Reverse" }));
    await user.type(screen.getByPlaceholderText("Reversal reason"), "Posted twice");
    const pending = deferred<void>();
    reverse.mockReturnValueOnce(pending.promise);
    const confirm = within(row("Stay t1")).getByRole("button", { name: "Reverse" });
    await user.click(confirm);
    expect(confirm).toBeDisabled();
    await user.click(confirm);
    expect(reverse).toHaveBeenCalledTimes(1);

    await act(async () => pending.reject(REFUSED));
    // The command's own words; the statement read again still shows it posted.
    expect(screen.getByRole("alert")).toHaveTextContent(REFUSED.message);
    expect(screen.getByPlaceholderText("Reversal reason")).toHaveValue("Posted twice");
    expect(confirm).toBeEnabled();
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("after a reversal answered late, reads the month again and shows it reversed", async () => {
    const before = report("2025-07");
    load.mockResolvedValueOnce(before).mockResolvedValueOnce({
      ...before,
      transactions: before.transactions.map((entry) => (entry.id === "t1" ? { ...entry, status: "REVERSED" as const } : entry)),
    });
    const user = await renderScreen();
    await user.click(screen.getByRole("button", { name: "Reverse" }));
    await user.type(screen.getByPlaceholderText("Reversal reason"), "Posted twice");
    reverse.mockRejectedValueOnce(new DesktopAuthError("DESKTOP_API_REQUEST_FAILED", "The cloud request could not be completed."));
    await user.click(within(row("Stay t1")).getByRole("button", { name: "Reverse" }));
    expect(await screen.findByRole("status")).toHaveTextContent("The transaction was reversed with its linked accounting trail.");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.queryByPlaceholderText("Reversal reason")).toBeNull();
    expect(screen.queryByRole("button", { name: "Reverse" })).toBeNull();
  });

  it("does not read the month again after a refusal made before sending", async () => {
    load.mockResolvedValue(report("2025-07"));
    const user = await renderScreen();
    await user.click(screen.getByRole("button", { name: "Reverse" }));
    await user.type(screen.getByPlaceholderText("Reversal reason"), "Posted twice");
    reverse.mockRejectedValueOnce(new DesktopAuthError("DESKTOP_PERMISSION_DENIED", "This account cannot reverse Owner/MD transactions."));
    await user.click(within(row("Stay t1")).getByRole("button", { name: "Reverse" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(OWNER_HOUSE_FAILURE);
    expect(load).toHaveBeenCalledTimes(1);
  });
});

async function openForm(user: ReturnType<typeof userEvent.setup>) {
  await user.click(screen.getByRole("button", { name: "Record settlement" }));
  return screen.getByRole("form", { name: "Record Owner settlement" });
}

// Entries set as a whole: typing each key is slow and adds nothing here.
async function fill(_user: ReturnType<typeof userEvent.setup>, amount = "200.25") {
  const entries: Array<[string, string]> = [
    ["Amount", amount],
    ["Received into", "acc-1"],
    ["Settlement reference", "BANK-77"],
    ["Approved by", "ap-1"],
    ["Approval reference", "BOARD-3"],
  ];
  for (const [label, value] of entries) fireEvent.change(screen.getByLabelText(label), { target: { value } });
  await act(async () => {});
}

describe("OwnerHouseScreen settlement", () => {
  it("never offers the signed-in user as approver", async () => {
    load.mockResolvedValue(report("2025-07"));
    const user = await renderScreen();
    await openForm(user);
    const options = within(screen.getByLabelText("Approved by")).getAllByRole("option");
    expect(options.map((option) => withoutIsolates(option.textContent ?? ""))).toEqual(["Select independent approver", "Kwame Boateng"]);
  });

  it.each([
    ["only the signed-in user can approve", report("2025-07", { references: { ...report("x").references, approvers: [{ id: MANAGER_ID, firstName: "Marta", lastName: "Silva" }] } })],
    ["nothing is outstanding", report("2025-07", { summary: { ...report("x").summary, outstandingBalance: 0 } })],
    ["the balance is negative", report("2025-07", { summary: { ...report("x").summary, outstandingBalance: -5 } })],
  ])("cannot post when %s", async (_case, answer) => {
    load.mockResolvedValue(answer);
    const user = await renderScreen();
    await openForm(user);
    expect(screen.getByRole("button", { name: "Post settlement" })).toBeDisabled();
  });

  it("sends the entries as typed, closes, tells and reloads", async () => {
    load.mockResolvedValue(report("2025-07"));
    settle.mockResolvedValue(undefined);
    const user = await renderScreen();
    await openForm(user);
    expect(screen.getByLabelText("Amount")).toHaveAttribute("max", "1250.5");
    expect(screen.getByLabelText("Amount")).toHaveAttribute("min", "0.01");
    expect(screen.getByLabelText("Amount")).toHaveAttribute("step", "0.01");
    expect(screen.getByLabelText("Date")).toHaveAttribute("max", new Date().toISOString().slice(0, 10));
    await fill(user);
    await user.click(screen.getByRole("button", { name: "Post settlement" }));

    expect(settle).toHaveBeenCalledTimes(1);
    const sent = settle.mock.calls[0]![0];
    expect(sent).toEqual({
      clientReference: expect.stringMatching(/^desktop-owner-[0-9a-f-]{36}$/),
      beneficiary: "Owner/MD",
      amount: 200.25,
      paymentAccountId: "acc-1",
      settlementReference: "BANK-77",
      purpose: "Owner House Account settlement",
      approvalReference: "BOARD-3",
      approvedById: "ap-1",
      transactionDate: new Date().toISOString().slice(0, 10),
    });
    await waitFor(() => expect(screen.queryByRole("form", { name: "Record Owner settlement" })).toBeNull());
    expect(screen.getByRole("status")).toHaveTextContent("Owner/MD settlement posted and balance updated.");
    expect(load).toHaveBeenCalledTimes(2);
  });

  it("keeps the entries and the client reference across a failed try, and makes a new one after success", async () => {
    load.mockResolvedValue(report("2025-07"));
    const user = await renderScreen();
    await openForm(user);
    await fill(user);
    settle.mockRejectedValueOnce(REFUSED);
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    // The cloud was away: the form says so, and keeps the reference for the next press.
    expect(await within(screen.getByRole("form", { name: "Record Owner settlement" })).findByRole("alert")).toHaveTextContent(
      REFUSED.message,
    );
    expect(screen.getByLabelText("Amount")).toHaveValue(200.25);
    expect(screen.getByLabelText("Settlement reference")).toHaveValue("BANK-77");

    settle.mockResolvedValueOnce(undefined);
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    const [first, retry] = settle.mock.calls.map(([payload]) => payload.clientReference);
    expect(retry).toBe(first);
    await waitFor(() => expect(screen.queryByRole("form", { name: "Record Owner settlement" })).toBeNull());

    await openForm(user);
    await fill(user, "10");
    settle.mockResolvedValueOnce(undefined);
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    expect(settle.mock.calls[2]![0].clientReference).not.toBe(first);
  });

  it("draws a new reference once the entries change, or after the cloud's definite refusal", async () => {
    load.mockResolvedValue(report("2025-07"));
    const user = await renderScreen();
    await openForm(user);
    await fill(user);
    settle.mockRejectedValueOnce(REFUSED);
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    await screen.findByRole("alert");
    // Changed entries are a new settlement.
    await fill(user, "150");
    settle.mockRejectedValueOnce(new DesktopAuthError("OWNER_HOUSE_SETTLEMENT_INVALID", "The amount exceeds the balance."));
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    expect(await within(screen.getByRole("form", { name: "Record Owner settlement" })).findByRole("alert")).toHaveTextContent(
      OWNER_HOUSE_FAILURE,
    );
    // Refused for certain: pressing again is a new settlement too.
    settle.mockResolvedValueOnce(undefined);
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    const references = settle.mock.calls.map(([payload]) => payload.clientReference);
    expect(new Set(references).size).toBe(3);
  });

  it("starts a new reference when the form is cancelled and opened again", async () => {
    load.mockResolvedValue(report("2025-07"));
    settle.mockRejectedValue(REFUSED);
    const user = await renderScreen();
    await openForm(user);
    await fill(user);
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    await screen.findByRole("alert");
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    await openForm(user);
    await fill(user);
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    const [first, second] = settle.mock.calls.map(([payload]) => payload.clientReference);
    expect(second).not.toBe(first);
  });

  it.each([
    ["above the outstanding balance", "1250.51"],
    ["below 0.01", "0.001"],
    ["with more than two decimals", "10.005"],
  ])("refuses an amount %s before any call", async (_case, amount) => {
    load.mockResolvedValue(report("2025-07"));
    const user = await renderScreen();
    await openForm(user);
    await fill(user, amount);
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    expect(settle).not.toHaveBeenCalled();
    expect(screen.getByLabelText("Amount")).toBeInvalid();
  });

  it("refuses a date after today", async () => {
    load.mockResolvedValue(report("2025-07"));
    const user = await renderScreen();
    await openForm(user);
    await fill(user);
    const tomorrow = new Date(Date.now() + 86_400_000).toISOString().slice(0, 10);
    fireEvent.change(screen.getByLabelText("Date"), { target: { value: tomorrow } });
    await user.click(screen.getByRole("button", { name: "Post settlement" }));
    expect(settle).not.toHaveBeenCalled();
  });
});

describe("OwnerHouseScreen after it closed", () => {
  it.each([
    ["a statement", "load"],
    ["a reversal", "reverse"],
    ["a settlement", "settle"],
  ] as const)("does nothing with %s answered after the screen closed", async (_label, answered) => {
    const late = deferred<unknown>();
    load.mockResolvedValue(report("2025-07"));
    if (answered === "load") load.mockReturnValueOnce(late.promise as Promise<OwnerHouseReport>);
    reverse.mockReturnValue(late.promise as Promise<void>);
    settle.mockReturnValue(late.promise as Promise<void>);
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const view = render(<OwnerHouseScreen canManage canReverse currentUserId={MANAGER_ID} />);
    await act(async () => {});
    const user = userEvent.setup({ delay: null });
    if (answered === "reverse") {
      await user.click(screen.getByRole("button", { name: "Reverse" }));
      await user.type(screen.getByPlaceholderText("Reversal reason"), "wrong room");
      await user.click(within(row("Stay t1")).getByRole("button", { name: "Reverse" }));
    } else if (answered === "settle") {
      await openForm(user);
      await fill(user);
      await user.click(screen.getByRole("button", { name: "Post settlement" }));
    }
    const loadsBefore = load.mock.calls.length;
    view.unmount();
    await act(async () => late.resolve(answered === "load" ? report("2025-07") : undefined));
    // No reload is started for a screen that is gone, and nothing complains.
    expect(load).toHaveBeenCalledTimes(loadsBefore);
    expect(errors).not.toHaveBeenCalled();
    errors.mockRestore();
  });
});

describe("transaction fixture", () => {
  it("is a valid statement row", async () => {
    const { ownerHouseTransactionSchema } = await import("./owner-house-commands");
    expect(ownerHouseTransactionSchema.parse(transaction("t9")).id).toBe("t9");
  });
});
