import type { ReactNode } from "react";
import { isolated } from "../../components/ui/isolated";
import { decimalPlaces } from "../../lib/decimal-text";
import { toNumber } from "./cart";
import {
  MAX_POS_PAYMENTS,
  paymentsMatchTotal,
  type PaymentMethod,
  type PosCompletionInput,
  type PosOrder,
  type PosOrderType,
} from "./pos-commands";

export const MAX_PAYMENT_LINES = MAX_POS_PAYMENTS;

export type PosSettlementMode = "DIRECT" | "ROOM" | "OWNER_HOUSE";

export interface PaymentLine {
  id: string;
  paymentMethodId: string;
  amount: string;
  reference: string;
}

export interface SettlementOrder {
  id: string;
  reference: string;
  total: number;
  /** Digits after the point the total was given with: amounts are prefilled to as many. */
  places: number;
  currency: string;
  orderType: PosOrderType;
  tableName?: string;
  lines: { name: string; quantity: number; unitPrice: number }[];
}

export const OWNER_HOUSE_CLASSIFICATIONS = [
  { value: "OWNER_CREDIT_PURCHASE", label: "Owner credit purchase", recoverable: true },
  { value: "OWNER_PERSONAL_CONSUMPTION", label: "Personal consumption", recoverable: undefined },
  { value: "OWNER_COMPLIMENTARY_GUEST", label: "Complimentary guest", recoverable: false },
  { value: "OWNER_BUSINESS_ENTERTAINMENT", label: "Business entertainment", recoverable: false },
  { value: "OWNER_AUTHORISED_DISCOUNT", label: "Authorised discount", recoverable: false },
] as const;
export type OwnerHouseClassification = (typeof OWNER_HOUSE_CLASSIFICATIONS)[number]["value"];

export interface OwnerHouseFields {
  classification: OwnerHouseClassification;
  beneficiary: string;
  purpose: string;
  approvalReference: string;
  approverId: string;
  recoverable: boolean;
}

export function knownOrderType(type: string): PosOrderType {
  return type === "DINE_IN" || type === "TAKEAWAY" || type === "ROOM_SERVICE" ? type : "TAKEAWAY";
}

/** Methods the screen offers: a credit account is never settled at the till. */
export function offeredPaymentMethods(methods: readonly PaymentMethod[]): PaymentMethod[] {
  return methods.filter((method) => method.type !== "CREDIT_ACCOUNT");
}

/**
 * A sum written as a plain number text for an amount field, to the digits
 * its parts were given with and no further: without the binary tail of a
 * subtraction (12500 - 8000.1 gives "4499.9", not "4499.900000000001"), and
 * without rounding away the third decimal of a currency that has one.
 */
export function plainAmountText(value: number, places: number): string {
  return String(Number(value.toFixed(Math.min(Math.max(places, 0), 20))));
}

export function settlementOrderFrom(order: PosOrder, currency: string): SettlementOrder {
  return {
    id: order.id,
    reference: order.orderNumber,
    total: toNumber(order.total),
    places: decimalPlaces(order.total),
    currency,
    orderType: knownOrderType(order.orderType),
    tableName: order.table?.name,
    lines: order.items.map((item) => ({
      name: item.itemName,
      quantity: toNumber(item.quantity),
      unitPrice: toNumber(item.unitPrice),
    })),
  };
}

export function paymentSum(lines: readonly PaymentLine[]): number {
  return lines.reduce((sum, line) => sum + toNumber(line.amount), 0);
}

export function paymentsMatch(lines: readonly PaymentLine[], total: number): boolean {
  return paymentsMatchTotal(
    lines.map((line) => toNumber(line.amount)),
    total,
  );
}

export function newPaymentLine(methods: readonly PaymentMethod[], amount: number, places: number): PaymentLine {
  return { id: crypto.randomUUID(), paymentMethodId: methods[0]?.id ?? "", amount: plainAmountText(amount, places), reference: "" };
}

/** The "Split payment" line: what is left to pay, never below 0; refused past four lines. */
export function addSplitLine(lines: readonly PaymentLine[], methods: readonly PaymentMethod[], order: Pick<SettlementOrder, "total" | "places">): PaymentLine[] {
  if (lines.length >= MAX_PAYMENT_LINES) return [...lines];
  const places = Math.max(order.places, ...lines.map((line) => decimalPlaces(line.amount.trim())));
  return [...lines, newPaymentLine(methods, Math.max(0, order.total - paymentSum(lines)), places)];
}

/**
 * Why direct payments cannot be sent yet, or null when they can. `methods` are
 * all the outlet's methods (a reference may be required of any of them),
 * `offered` the ones the screen lists by name. The currency and a method's
 * name are the cloud's, set apart from the sentence around them.
 */
export function directPaymentProblem(
  lines: readonly PaymentLine[],
  methods: readonly PaymentMethod[],
  offered: readonly PaymentMethod[],
  total: number,
  moneyText: (amount: number) => string,
): ReactNode {
  if (lines.length === 0 || lines.some((line) => line.paymentMethodId === "" || toNumber(line.amount) <= 0)) {
    return "Select a method and enter a positive amount for every payment.";
  }
  if (!paymentsMatch(lines, total)) return isolated`Payments must equal ${moneyText(total)}.`;
  const missing = lines.find(
    (line) =>
      methods.find((method) => method.id === line.paymentMethodId)?.requiresReference === true &&
      line.reference.trim() === "",
  );
  if (missing !== undefined) {
    const name = offered.find((method) => method.id === missing.paymentMethodId)?.name;
    return name === undefined ? "This payment requires a transaction reference." : isolated`${name} requires a transaction reference.`;
  }
  return null;
}

export function ownerHouseComplete(fields: OwnerHouseFields): boolean {
  return (
    fields.beneficiary.trim() !== "" &&
    fields.purpose.trim().length >= 4 &&
    fields.approvalReference.trim() !== "" &&
    fields.approverId !== ""
  );
}

export function directCompletion(lines: readonly PaymentLine[]): PosCompletionInput {
  return {
    payments: lines.map((line) => {
      const reference = line.reference.trim();
      return {
        paymentMethodId: line.paymentMethodId,
        amount: toNumber(line.amount),
        ...(reference === "" ? {} : { reference }),
      };
    }),
  };
}

/** What a completion charged to the Owner/MD account carries; the backend passes it on unchanged. */
export interface OwnerHousePosting {
  clientReference: string;
  type: OwnerHouseClassification;
  beneficiary: string;
  purpose: string;
  approvalReference: string;
  approvedById: string;
  recoverable: boolean;
}

/** The Owner/MD posting; its client reference is drawn afresh for every attempt. */
export function ownerHouseCompletion(fields: OwnerHouseFields): PosCompletionInput {
  const ownerHouse: OwnerHousePosting = {
    clientReference: crypto.randomUUID(),
    type: fields.classification,
    beneficiary: fields.beneficiary.trim(),
    purpose: fields.purpose.trim(),
    approvalReference: fields.approvalReference.trim(),
    approvedById: fields.approverId,
    recoverable: fields.recoverable,
  };
  return { ownerHouse: { ...ownerHouse } };
}

export function settlementText(
  mode: PosSettlementMode,
  lines: readonly PaymentLine[],
  methods: readonly PaymentMethod[],
): string {
  if (mode === "ROOM") return "Posted to room";
  if (mode === "OWNER_HOUSE") return "Owner/MD House Account";
  const names = lines
    .map((line) => methods.find((method) => method.id === line.paymentMethodId)?.name)
    .filter((name): name is string => name !== undefined);
  return names.length > 0 ? names.join(" + ") : "Direct payment";
}
