import { describe, expect, it } from "vitest";
import { API_BASE_URL } from "../../lib/api-base-url";
import { REPLY_INVALID_CODE } from "../../lib/define-command";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { installFakeBackend } from "../../test/fixtures";
import { loadOwnerHouse, reportNumberSchema, reverseOwnerHouse, settleOwnerHouse } from "./owner-house-commands";
import { report, transaction } from "./owner-house-test-data";

describe("owner-house command wrappers", () => {
  it("reads amounts given as decimal text as numbers and a null source label as none", async () => {
    const answer = {
      ...report("2025-07"),
      summary: { ...report("x").summary, outstandingBalance: "1250.50", costs: "0" },
      transactions: [{ ...transaction("t1"), sourceLabel: null, standardTotal: "300.00", extra: "dropped" }],
    };
    const backend = installFakeBackend({ load_owner_house: () => answer });
    const loaded = await loadOwnerHouse("2025-07");
    expect(backend.calls).toEqual([{ command: "load_owner_house", args: { apiBaseUrl: API_BASE_URL, month: "2025-07" } }]);
    expect(loaded.summary.outstandingBalance).toBe(1250.5);
    expect(loaded.summary.costs).toBe(0);
    expect(loaded.transactions[0]!.standardTotal).toBe(300);
    expect(loaded.transactions[0]!.sourceLabel).toBeNull();
    expect(loaded.transactions[0]).not.toHaveProperty("extra");
  });

  it.each([
    ["", 0],
    ["1250.50", 1250.5],
    ["-0", 0],
    [7, 7],
  ])("reads the amount %j as %s", (given, expected) => {
    expect(Object.is(reportNumberSchema.parse(given), expected)).toBe(true);
  });

  it.each(["NaN", "1e999", "1e3", "0x10", "abc", "   ", " 12.5 ", "Infinity"])(
    "refuses a statement whose outstanding balance is %j, in one short sentence",
    async (amount) => {
      installFakeBackend({ load_owner_house: () => ({ ...report("x"), summary: { ...report("x").summary, outstandingBalance: amount } }) });
      await expect(loadOwnerHouse("2025-07")).rejects.toMatchObject({
        code: REPLY_INVALID_CODE,
        message: "The reply from the desktop service could not be used: at summary.outstandingBalance, expected a decimal number.",
      });
    },
  );

  it("keeps the statement when one amount is blank", async () => {
    const answer = { ...report("x"), transactions: [{ ...transaction("t1"), discountAmount: "" }, transaction("t2")] };
    installFakeBackend({ load_owner_house: () => answer });
    const loaded = await loadOwnerHouse("2025-07");
    expect(loaded.transactions.map((row) => row.discountAmount)).toEqual([0, transaction("t2").discountAmount]);
  });

  it.each([
    ["an amount that is neither number nor text", { ...report("x"), summary: { ...report("x").summary, discounts: null } }],
    ["an unknown status", { ...report("x"), transactions: [{ ...transaction("t"), status: "VOID" }] }],
    ["a missing reference list", { ...report("x"), references: { approvers: [] } }],
  ])("refuses a statement with %s", async (_case, answer) => {
    installFakeBackend({ load_owner_house: () => answer });
    await expect(loadOwnerHouse("2025-07")).rejects.toMatchObject({ code: REPLY_INVALID_CODE });
  });

  it("passes the settlement and the reason as given and hands back the backend's refusal", async () => {
    const backend = installFakeBackend({
      settle_owner_house: () => ({ anything: true }),
      reverse_owner_house: () => Promise.reject({ code: "DESKTOP_PERMISSION_DENIED", message: "No." }),
    });
    const payload = {
      clientReference: "desktop-owner-1",
      beneficiary: " Owner/MD ",
      amount: 12.5,
      paymentAccountId: "acc",
      settlementReference: "r",
      purpose: "p",
      approvalReference: "a",
      approvedById: "u",
      transactionDate: "2025-07-01",
    };
    await settleOwnerHouse(payload);
    const refusal = await reverseOwnerHouse("t1", "  why  ").catch((failure: unknown) => failure);
    expect(refusal).toBeInstanceOf(DesktopAuthError);
    expect(refusal).toMatchObject({ code: "DESKTOP_PERMISSION_DENIED" });
    expect(backend.calls).toEqual([
      { command: "settle_owner_house", args: { apiBaseUrl: API_BASE_URL, payload } },
      { command: "reverse_owner_house", args: { apiBaseUrl: API_BASE_URL, transactionId: "t1", reason: "  why  " } },
    ]);
  });
});
