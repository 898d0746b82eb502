import { describe, expect, it } from "vitest";
import type { FrontDeskActionInput, FrontDeskDetail } from "../operations/operations-schemas";
import { folioDetail } from "../operations/test-fixtures";
import { certainlyNotApplied, linePosted, NOT_SENT_MESSAGE } from "./folio-outcome";

type Payment = FrontDeskDetail["summary"]["stay"]["folios"][number]["payments"][number];
type Charge = FrontDeskDetail["summary"]["stay"]["folios"][number]["charges"][number];

function withLines(detail: FrontDeskDetail, payments: Payment[] = [], charges: Charge[] = []): FrontDeskDetail {
  const [folio] = detail.summary.stay.folios;
  return {
    ...detail,
    summary: {
      ...detail.summary,
      stay: {
        ...detail.summary.stay,
        folios: [{ ...folio!, payments: [...folio!.payments, ...payments], charges: [...folio!.charges, ...charges] }],
      },
    },
  };
}

const payment = (id: string, amount: number | string, name = "Cash"): Payment => ({
  id,
  direction: "IN",
  status: "CONFIRMED",
  receivedAt: "2026-12-17T10:00:00.000Z",
  amount: Number(amount),
  paymentMethod: { name },
});
const charge = (id: string, description: string, totalAmount: number): Charge => ({
  id,
  description,
  postedAt: "2026-12-17T10:00:00.000Z",
  totalAmount,
  reversalOfId: null,
});

const pay = (amount: number, method = "pm-cash"): FrontDeskActionInput => ({ kind: "RECORD_PAYMENT", resourceId: "s1", payload: { paymentMethodId: method, amount } });
const split: FrontDeskActionInput = {
  kind: "RECORD_SPLIT_PAYMENT",
  resourceId: "s1",
  payload: { payments: [{ paymentMethodId: "pm-cash", amount: 5000 }, { paymentMethodId: "pm-card", amount: 2500.5, reference: "A-1" }] },
};
const addCharge: FrontDeskActionInput = { kind: "ADD_CHARGE", resourceId: "s1", payload: { chargeType: "OTHER", description: "Minibar ", quantity: 1, unitPrice: 1200 } };

describe("whether an unconfirmed line is on the folio read again", () => {
  const before = folioDetail();
  it.each([
    ["a new payment of that amount by that method", pay(10000), withLines(before, [payment("p2", 10000)]), true],
    ["only the payment that was there before (same amount, same method)", pay(10000), before, false],
    ["a new payment of another amount", pay(10000), withLines(before, [payment("p2", 9999.99)]), false],
    ["a new payment of that amount by another method", pay(10000), withLines(before, [payment("p2", 10000, "Card")]), false],
    ["every tender of a split payment", split, withLines(before, [payment("p2", 5000), payment("p3", "2500.50", "Card")]), true],
    ["one tender of a split payment only", split, withLines(before, [payment("p2", 5000)]), false],
    ["a new charge with that description and amount", addCharge, withLines(before, [], [charge("c9", "Minibar ", 1200)]), true],
    ["a new charge with another description", addCharge, withLines(before, [], [charge("c9", "Laundry", 1200)]), false],
  ])("%s", (_label, action, after, expected) => {
    expect(linePosted(action, before, after)).toBe(expected);
  });
});

describe("which failures certainly changed nothing in the cloud", () => {
  it.each([
    [{ code: "DESKTOP_FRONT_DESK_INVALID", message: "The front desk action is incomplete." }, true],
    [{ code: "DESKTOP_PERMISSION_DENIED", message: "This account cannot perform that front desk action." }, true],
    [{ code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD", message: NOT_SENT_MESSAGE }, true],
    ["Invalid arguments for submit_front_desk_action.", true],
    [{ code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD", message: "The cloud did not confirm this change." }, false],
    [{ code: "DESKTOP_API_REQUEST_FAILED", message: "The cloud request could not be completed." }, false],
    [{ code: "DESKTOP_API_RESPONSE_INVALID", message: "The cloud returned an invalid response." }, false],
    [{ code: "PAYMENT_REFUSED", message: "The amount exceeds the balance." }, false],
    [new Error("The desktop command channel is not available."), false],
  ])("%o: %s", (failure, expected) => {
    expect(certainlyNotApplied(failure)).toBe(expected);
  });
});
