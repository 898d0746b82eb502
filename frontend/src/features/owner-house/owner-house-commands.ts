import { z } from "zod";
import { API_BASE_URL } from "../../lib/api-base-url";
import { decimalOrBlankSchema } from "../../lib/decimal-text";
import { defineCommand } from "../../lib/define-command";

/**
 * An amount as the cloud writes it: a number, or decimal text such as
 * "1250.50"; a blank cell reads as 0. Anything else ("NaN", "1e999", a word)
 * makes the statement unusable rather than show as money.
 */
export const reportNumberSchema = decimalOrBlankSchema;

export const ownerHouseApproverSchema = z.object({
  id: z.string(),
  firstName: z.string(),
  lastName: z.string(),
});

export type OwnerHouseApprover = z.infer<typeof ownerHouseApproverSchema>;

export const settlementAccountSchema = z.object({
  id: z.string(),
  code: z.string(),
  name: z.string(),
});

export type SettlementAccount = z.infer<typeof settlementAccountSchema>;

export const ownerHouseTransactionSchema = z.object({
  id: z.string(),
  transactionNumber: z.string(),
  transactionDate: z.string(),
  status: z.enum(["POSTED", "REVERSED"]),
  type: z.string(),
  beneficiary: z.string(),
  revenueCentre: z.string(),
  itemDescription: z.string(),
  standardTotal: reportNumberSchema,
  actualAmountCharged: reportNumberSchema,
  discountAmount: reportNumberSchema,
  totalCost: reportNumberSchema,
  recoverable: z.boolean(),
  sourceType: z.string(),
  sourceLabel: z.string().nullish(),
  approvedBy: ownerHouseApproverSchema,
  financialTransaction: z.object({ transactionNumber: z.string() }),
});

export type OwnerHouseTransaction = z.infer<typeof ownerHouseTransactionSchema>;

export const ownerHouseReportSchema = z.object({
  month: z.string(),
  currency: z.string(),
  summary: z.object({
    outstandingBalance: reportNumberSchema,
    standardValue: reportNumberSchema,
    discounts: reportNumberSchema,
    costs: reportNumberSchema,
    settlements: reportNumberSchema,
    quarterPerformanceFeeAdjustment: reportNumberSchema,
  }),
  transactions: z.array(ownerHouseTransactionSchema),
  references: z.object({
    approvers: z.array(ownerHouseApproverSchema),
    settlementAccounts: z.array(settlementAccountSchema),
  }),
});

export type OwnerHouseReport = z.infer<typeof ownerHouseReportSchema>;

export interface OwnerHouseSettlement {
  clientReference: string;
  beneficiary: string;
  amount: number;
  paymentAccountId: string;
  settlementReference: string;
  purpose: string;
  approvalReference: string;
  approvedById: string;
  transactionDate: string;
}

const settlementSchema = z.object({
  clientReference: z.string(),
  beneficiary: z.string(),
  amount: z.number(),
  paymentAccountId: z.string(),
  settlementReference: z.string(),
  purpose: z.string(),
  approvalReference: z.string(),
  approvedById: z.string(),
  transactionDate: z.string(),
});

const loadCommand = defineCommand({
  name: "load_owner_house",
  args: z.object({ apiBaseUrl: z.string(), month: z.string() }),
  reply: ownerHouseReportSchema,
});

// The settlement and reversal answers are not used: the screen reloads the statement.
const settleCommand = defineCommand({
  name: "settle_owner_house",
  args: z.object({ apiBaseUrl: z.string(), payload: settlementSchema }),
  reply: z.unknown(),
});

const reverseCommand = defineCommand({
  name: "reverse_owner_house",
  args: z.object({ apiBaseUrl: z.string(), transactionId: z.string(), reason: z.string() }),
  reply: z.unknown(),
});

export function loadOwnerHouse(month: string): Promise<OwnerHouseReport> {
  return loadCommand({ apiBaseUrl: API_BASE_URL, month });
}

export async function settleOwnerHouse(payload: OwnerHouseSettlement): Promise<void> {
  await settleCommand({ apiBaseUrl: API_BASE_URL, payload });
}

/** The reason goes as typed: the backend trims it. */
export async function reverseOwnerHouse(transactionId: string, reason: string): Promise<void> {
  await reverseCommand({ apiBaseUrl: API_BASE_URL, transactionId, reason });
}
