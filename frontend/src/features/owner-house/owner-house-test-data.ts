import type { OwnerHouseReport, OwnerHouseTransaction } from "./owner-house-commands";

export const MANAGER_ID = "0d1e2f3a-4b5c-4d6e-8f7a-1b2c3d4e5f60";

export function transaction(id: string, changes: Partial<OwnerHouseTransaction> = {}): OwnerHouseTransaction {
  return {
    id,
    transactionNumber: `OH-${id}`,
    transactionDate: "2025-07-03",
    status: "POSTED",
    type: "ROOM_CHARGE",
    beneficiary: "Owner/MD",
    revenueCentre: "ROOMS",
    itemDescription: "Deluxe room",
    standardTotal: 300,
    actualAmountCharged: 0,
    discountAmount: 300,
    totalCost: 45,
    recoverable: true,
    sourceType: "FRONT_DESK_STAY",
    sourceLabel: `Stay ${id}`,
    approvedBy: { id: "ap-1", firstName: "Kwame", lastName: "Boateng" },
    financialTransaction: { transactionNumber: `JV-${id}` },
    ...changes,
  };
}

export function report(month: string, changes: Partial<OwnerHouseReport> = {}): OwnerHouseReport {
  return {
    month,
    currency: "EUR",
    summary: {
      outstandingBalance: 1250.5,
      standardValue: 2000,
      discounts: 300,
      costs: 120,
      settlements: 500,
      quarterPerformanceFeeAdjustment: 0,
    },
    transactions: [transaction("t1"), transaction("t2", { status: "REVERSED", sourceLabel: null })],
    references: {
      approvers: [
        { id: MANAGER_ID, firstName: "Marta", lastName: "Silva" },
        { id: "ap-1", firstName: "Kwame", lastName: "Boateng" },
      ],
      settlementAccounts: [{ id: "acc-1", code: "1010", name: "Main cash" }],
    },
    ...changes,
  };
}
