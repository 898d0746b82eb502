import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { PaymentMethod } from "./pos-commands";
import {
  addSplitLine,
  directCompletion,
  directPaymentProblem,
  MAX_PAYMENT_LINES,
  offeredPaymentMethods,
  paymentsMatch,
  plainAmountText,
  type PaymentLine,
} from "./settlement";

const CASH: PaymentMethod = { id: "cash", code: "CASH", name: "Cash", type: "CASH", requiresReference: false };
const CARD: PaymentMethod = { id: "card", code: "CARD", name: "Card", type: "CARD", requiresReference: true };
const CREDIT: PaymentMethod = { id: "credit", code: "CREDIT", name: "City ledger", type: "CREDIT_ACCOUNT", requiresReference: false };

const line = (amount: string, paymentMethodId = "cash", reference = ""): PaymentLine => ({
  id: `${paymentMethodId}-${amount}`,
  paymentMethodId,
  amount,
  reference,
});
const money = (amount: number) => `NGN ${amount}`;

describe("settlement arithmetic", () => {
  it("never offers a credit account", () => {
    expect(offeredPaymentMethods([CREDIT, CARD, CASH]).map((method) => method.id)).toEqual(["card", "cash"]);
  });

  it.each([
    [["5000", "7499.996"], 12500, true],
    [["5000", "7499.99"], 12500, false],
    [["0.1", "0.2"], 0.3, true],
    [["abc", "12500"], 12500, true],
  ])("payments %j against %d match: %s", (amounts, total, expected) => {
    expect(paymentsMatch(amounts.map((amount) => line(amount)), total)).toBe(expected);
  });

  it.each([
    // total, the digits it was given with, amounts already entered, the prefilled remainder
    [12500, 2, ["8000"], "4500"],
    [100, 0, ["33.33", "33.33"], "33.34"],
    [0.3, 1, ["0.1"], "0.2"],
    [12500, 0, ["8000.1"], "4499.9"],
    [12500, 0, ["13000"], "0"],
    // A currency with three decimals keeps its third.
    [12.345, 3, ["10"], "2.345"],
    [12.345, 3, ["10.5"], "1.845"],
  ])("a split of %d (%d places) after %j prefills %s", (total, places, amounts, expected) => {
    const lines = addSplitLine(amounts.map((amount) => line(amount)), [CARD, CASH], { total, places });
    expect(lines.at(-1)).toMatchObject({ paymentMethodId: "card", amount: expected, reference: "" });
  });

  it.each([
    [12500.0, 2, "12500"],
    [12.345, 3, "12.345"],
    [0.1 + 0.2, 2, "0.3"],
  ])("writes %d to %d places as %s", (value, places, expected) => {
    expect(plainAmountText(value, places)).toBe(expected);
  });

  it("refuses a fifth line", () => {
    let lines: PaymentLine[] = [line("10")];
    while (lines.length < MAX_PAYMENT_LINES) lines = addSplitLine(lines, [CASH], { total: 100, places: 0 });
    expect(lines).toHaveLength(4);
    expect(addSplitLine(lines, [CASH], { total: 100, places: 0 })).toHaveLength(4);
  });

  it.each([
    [[line("0")], "Select a method and enter a positive amount for every payment."],
    [[line("12500", "")], "Select a method and enter a positive amount for every payment."],
    [[], "Select a method and enter a positive amount for every payment."],
    [[line("5000"), line("7499.99", "card", "T-1")], "Payments must equal NGN 12500."],
    [[line("5000"), line("7500", "card", "   ")], "Card requires a transaction reference."],
    [[line("12500", "hidden")], "This payment requires a transaction reference."],
    [[line("5000"), line("7500", "card", "T-1")], null],
  ])("problem with %j: %s", (lines, expected) => {
    const hidden: PaymentMethod = { ...CARD, id: "hidden", name: "Hidden", type: "CREDIT_ACCOUNT" };
    const problem = directPaymentProblem(lines, [CASH, CARD, hidden], [CASH, CARD], 12500, money);
    expect(problem === null ? null : render(<p>{problem}</p>).container.textContent).toBe(expected);
  });

  it("sends amounts as numbers and leaves out a blank reference", () => {
    expect(directCompletion([line("5000"), line("7500", "card", "  T-77 ")])).toEqual({
      payments: [
        { paymentMethodId: "cash", amount: 5000 },
        { paymentMethodId: "card", amount: 7500, reference: "T-77" },
      ],
    });
  });
});
