import { afterEach, describe, expect, it, vi } from "vitest";
import { REPLY_INVALID_CODE } from "../../lib/define-command";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { replyProblemText } from "../../lib/reply-problem";
import {
  completePosOrder,
  loadPosBootstrap,
  loadPosOrderHistory,
  loadProductionOrders,
  orderHistoryDayRange,
  paymentsMatchTotal,
  posBootstrapEnvelopeSchema,
  submitPosOrder,
  updateProductionStatus,
  voidPosOrder,
} from "./pos-commands";

const API = "https://cloud.example/api/v1";
const ORDER_ID = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

function installChannel(invoke: (cmd: string, args: object) => Promise<unknown>) {
  window.__KORVANE_IPC__ = { invoke: vi.fn(invoke) };
  return window.__KORVANE_IPC__.invoke as ReturnType<typeof vi.fn>;
}

afterEach(() => {
  delete window.__KORVANE_IPC__;
});

const order = {
  id: ORDER_ID,
  orderNumber: "B-2002",
  status: "SERVED",
  orderType: "DINE_IN",
  total: 7100,
  table: null,
  items: [{ itemName: "Zobo mojito", quantity: "1.00", unitPrice: "3500.00", totalAmount: "3500.00" }],
  outlet: "BAR",
};
const productionOrder = {
  id: ORDER_ID,
  orderNumber: "B-2001",
  orderType: "DINE_IN",
  status: "SENT",
  table: null,
  items: [{ id: "l1", itemName: "Chapman", quantity: 2, notes: null }],
};
const bootstrap = {
  property: { name: "Harbour View Hotel", currency: "NGN" },
  categories: [{ id: "c", name: "Beer", items: [{ id: "i", name: "Star", price: "1500.00", availableQuantity: null }] }],
  tables: [{ id: "B1", code: "B1", name: "Lounge 1", capacity: 2 }],
  orders: [order],
  stays: [],
  paymentMethods: [{ id: "pm-cash", code: "CASH", name: "Cash", type: "CASH", requiresReference: false }],
  ownerHouseApprovers: [],
};
const newOrder = {
  clientReference: "DESKTOP-1f0c",
  orderType: "DINE_IN" as const,
  tableId: "B1",
  action: "SEND" as const,
  items: [{ menuItemId: "espresso", quantity: 0.5 }],
};

describe("point-of-sale commands", () => {
  it.each([
    ["load_pos_bootstrap", () => loadPosBootstrap(API, "BAR"), { apiBaseUrl: API, outlet: "BAR" },
      { data: bootstrap, source: "CACHE", cachedAt: "2026-12-17T08:00:00.000Z" }],
    ["load_pos_order_history",
      () => loadPosOrderHistory(API, "RESTAURANT", "2026-03-29T00:00:00.000Z", "2026-03-29T23:00:00.000Z"),
      { apiBaseUrl: API, outlet: "RESTAURANT", from: "2026-03-29T00:00:00.000Z", to: "2026-03-29T23:00:00.000Z" },
      [order]],
    ["submit_pos_order", () => submitPosOrder(API, "BAR", newOrder), { apiBaseUrl: API, outlet: "BAR", order: newOrder },
      { operationId: "op-1", state: "QUEUED", order: null, message: "Order saved locally and will sync automatically." }],
    ["complete_pos_order", () => completePosOrder(API, "BAR", ORDER_ID, { postToRoom: true, stayId: "stay-1002" }),
      { apiBaseUrl: API, outlet: "BAR", orderId: ORDER_ID, completion: { postToRoom: true, stayId: "stay-1002" } },
      { ...order, status: "COMPLETED" }],
    ["void_pos_order", () => voidPosOrder(API, "BAR", ORDER_ID, "Keyed twice"),
      { apiBaseUrl: API, outlet: "BAR", orderId: ORDER_ID, reason: "Keyed twice" }, { ...order, status: "VOIDED" }],
    ["load_production_orders", () => loadProductionOrders(API, "BAR"), { apiBaseUrl: API, outlet: "BAR" },
      [productionOrder]],
    ["update_production_status", () => updateProductionStatus(API, "BAR", ORDER_ID, "READY"),
      { apiBaseUrl: API, outlet: "BAR", orderId: ORDER_ID, status: "READY" }, { ...productionOrder, status: "READY" }],
  ])("%s sends its arguments and accepts the backend's reply", async (name, call, args, reply) => {
    const invoke = installChannel(async () => reply);
    await expect(call()).resolves.toBeTruthy();
    expect(invoke).toHaveBeenCalledWith(name, args);
  });

  it("reads money and quantities as text and keeps the order's other keys", async () => {
    installChannel(async () => [productionOrder]);
    const board = await loadProductionOrders(API, "BAR");
    expect(board[0]?.items[0]?.quantity).toBe("2");
    expect(board[0]?.items[0]).not.toHaveProperty("notes", null);

    installChannel(async () => ({ ...order, status: "COMPLETED" }));
    const completed = await completePosOrder(API, "BAR", ORDER_ID, { payments: [{ paymentMethodId: "pm-cash", amount: 7100 }] });
    expect(completed.total).toBe("7100");
    expect(completed).toMatchObject({ outlet: "BAR" });
  });

  describe("a bootstrap checked in slices", () => {
    // Every form a menu item may take: money as text or number, optional
    // keys absent, present and undefined, quantities null or absent.
    const menuItemForms = [
      (id: string) => ({ id, name: "Jollof rice", price: "6500.00" }),
      (id: string) => ({ id, name: "Suya", price: 5000, availableQuantity: null, stockControlled: false }),
      (id: string) => ({ id, name: "Tilapia", price: 12000, availableQuantity: 6, stockControlled: true, imageUrl: "a.png" }),
      (id: string) => ({ id, name: "Zobo", price: "900", availableQuantity: "2.5", description: "Chilled", extra: "dropped" }),
      (id: string) => ({ id, name: "Chapman", price: 1200, description: undefined, availableQuantity: undefined }),
    ];
    // A large hotel's: hundreds of menu items, thousands of in-house stays and
    // open orders, enough to be checked over several slices.
    const large = {
      ...bootstrap,
      categories: Array.from({ length: 12 }, (_, c) => ({
        id: `c${c}`,
        name: `Category ${c}`,
        dropped: "not part of a category",
        items: Array.from({ length: 25 }, (_, i) => menuItemForms[(c * 25 + i) % menuItemForms.length]!(`i${c}-${i}`)),
      })),
      orders: Array.from({ length: 400 }, (_, i) => ({ ...order, id: `o${i}`, orderNumber: `R-${i}`, extra: { kept: i } })),
      stays: Array.from({ length: 3000 }, (_, i) => ({
        id: `s${i}`,
        stayNumber: `ST-${i}`,
        room: { number: `${100 + (i % 300)}`, floor: "dropped" },
        primaryGuest: { firstName: "Ada", lastName: `Guest ${i}` },
      })),
      unknownTopLevel: "dropped",
    };
    const envelope = (data: unknown) => ({ data, source: "CLOUD", cachedAt: "2026-12-17T08:00:00.000Z" });

    it("gives what the whole schema gives for a large well-formed reply", async () => {
      installChannel(async () => envelope(large));
      const loaded = await loadPosBootstrap(API, "RESTAURANT");
      expect(loaded).toStrictEqual(posBootstrapEnvelopeSchema.parse(envelope(large)));
      expect(loaded.data.orders[0]).toMatchObject({ total: "7100", extra: { kept: 0 } });
      expect(loaded.data.categories[0]?.items[1]?.price).toBe("5000");
    });

    it.each([
      ["a stay without its room", { ...large, stays: [...large.stays.slice(0, 2500), { id: "x", stayNumber: "ST-x", primaryGuest: { firstName: "A", lastName: "B" } }] }],
      ["a menu item priced as a flag", { ...large, categories: [...large.categories, { id: "c", name: "C", items: [{ id: "i", name: "I", price: true }] }] }],
      ["a stock flag given as text", { ...large, categories: [{ id: "c", name: "C", items: [{ id: "i", name: "I", price: 1, stockControlled: "yes" }] }] }],
      ["a quantity given as a flag", { ...large, categories: [{ id: "c", name: "C", items: [{ id: "i", name: "I", price: 1, availableQuantity: false }] }] }],
      ["a guest without a last name", { ...large, stays: [{ id: "s", stayNumber: "ST", room: { number: "101" }, primaryGuest: { firstName: "Ada" } }] }],
      ["no stays list", { ...large, stays: undefined }],
      ["a property without its currency", { ...large, property: { name: "Harbour View Hotel" } }],
      ["data that is not an object", "not a bootstrap"],
    ])("refuses %s naming the whole schema's first problem", async (_case, data) => {
      installChannel(async () => envelope(data));
      const expected = posBootstrapEnvelopeSchema.safeParse(envelope(data));
      expect(expected.success).toBe(false);
      await expect(loadPosBootstrap(API, "RESTAURANT")).rejects.toMatchObject({
        code: REPLY_INVALID_CODE,
        message: replyProblemText(expected.error!),
      });
    });
  });

  describe("amounts and quantities of every reply", () => {
    const where = (path: string) => `The reply from the desktop service could not be used: at ${path}, expected a decimal number.`;
    const hostile = ["NaN", "1e999", "0x10", "abc", "Infinity", " 5", "", "1,500"];
    const replies: Array<[string, (value: string) => Promise<unknown>, string]> = [
      [
        "a menu price",
        (value) => {
          installChannel(async () => ({ data: { ...bootstrap, categories: [{ id: "c", name: "Beer", items: [{ id: "i", name: "Star", price: value }] }] }, source: "CLOUD", cachedAt: "" }));
          return loadPosBootstrap(API, "BAR");
        },
        "data.categories[0].items[0].price",
      ],
      [
        "a stock count",
        (value) => {
          installChannel(async () => ({ data: { ...bootstrap, categories: [{ id: "c", name: "Beer", items: [{ id: "i", name: "Star", price: "1", availableQuantity: value }] }] }, source: "CLOUD", cachedAt: "" }));
          return loadPosBootstrap(API, "BAR");
        },
        "data.categories[0].items[0].availableQuantity",
      ],
      [
        "an order total in the history",
        (value) => {
          installChannel(async () => [{ ...order, total: value }]);
          return loadPosOrderHistory(API, "BAR", "2026-12-17T00:00:00.000Z", "2026-12-18T00:00:00.000Z");
        },
        "[0].total",
      ],
      [
        "a line quantity of a completed order",
        (value) => {
          installChannel(async () => ({ ...order, items: [{ ...order.items[0], quantity: value }] }));
          return completePosOrder(API, "BAR", ORDER_ID, { postToRoom: true, stayId: "s" });
        },
        "items[0].quantity",
      ],
      [
        "a ticket's quantity",
        (value) => {
          installChannel(async () => [{ ...productionOrder, items: [{ ...productionOrder.items[0], quantity: value }] }]);
          return loadProductionOrders(API, "BAR");
        },
        "[0].items[0].quantity",
      ],
    ];
    it.each(replies.flatMap(([what, call, path]) => hostile.map((value) => [what, value, call, path] as const)))(
      "refuses %s of %j in one short sentence",
      async (_what, value, call, path) => {
        await expect(call(value)).rejects.toMatchObject({ code: REPLY_INVALID_CODE, message: where(path) });
      },
    );

    it.each([
      ["12500.00", "12500.00"],
      [-0, "0"],
      [1e21, "1000000000000000000000"],
      [0.0000001, "0.0000001"],
      ["-12.5", "-12.5"],
    ])("carries %j as the text %j", async (value, text) => {
      installChannel(async () => [{ ...order, total: value }]);
      const [loaded] = await loadPosOrderHistory(API, "BAR", "2026-12-17T00:00:00.000Z", "2026-12-18T00:00:00.000Z");
      expect(loaded!.total).toBe(text);
    });
  });

  it("passes the backend's error on as a DesktopAuthError", async () => {
    installChannel(async () =>
      Promise.reject({ code: "DESKTOP_POS_CACHE_EMPTY", message: "Connect once to prepare this POS outlet for offline use." }),
    );
    const error = await loadPosBootstrap(API, "RESTAURANT").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(DesktopAuthError);
    expect(error).toMatchObject({ code: "DESKTOP_POS_CACHE_EMPTY" });
  });

  it("refuses a whole production list when one order number is a number", async () => {
    installChannel(async () => [productionOrder, { ...productionOrder, orderNumber: 2001 }]);
    await expect(loadProductionOrders(API, "BAR")).rejects.toMatchObject({ code: REPLY_INVALID_CODE });
  });

  it("never sends a fifth payment", async () => {
    const invoke = installChannel(async () => order);
    const payments = Array.from({ length: 5 }, () => ({ paymentMethodId: "pm-cash", amount: 1420 }));
    await expect(completePosOrder(API, "BAR", ORDER_ID, { payments })).rejects.toBeInstanceOf(DesktopAuthError);
    expect(invoke).not.toHaveBeenCalled();
  });
});

describe("settlement money", () => {
  it.each([
    [[5000, 7499.996], 12500, true],
    [[5000, 7499.99], 12500, false],
    [[12500], 12500, true],
    [[0.01], 0, false],
    [[], 0, true],
  ])("payments %j against a total of %d match: %s", (amounts, total, expected) => {
    expect(paymentsMatchTotal(amounts, total)).toBe(expected);
  });
});

describe("orderHistoryDayRange", () => {
  const hours = (range: { from: string; to: string }) => (Date.parse(range.to) - Date.parse(range.from)) / 3_600_000;

  it.each([
    ["2026-03-29", "Europe/Lisbon", "2026-03-29T00:00:00.000Z", "2026-03-29T23:00:00.000Z", 23],
    ["2026-10-25", "Europe/Lisbon", "2026-10-24T23:00:00.000Z", "2026-10-26T00:00:00.000Z", 25],
    ["2026-07-01", "Europe/Lisbon", "2026-06-30T23:00:00.000Z", "2026-07-01T23:00:00.000Z", 24],
    ["2026-03-08", "America/New_York", "2026-03-08T05:00:00.000Z", "2026-03-09T04:00:00.000Z", 23],
    ["2026-12-17", "Africa/Lagos", "2026-12-16T23:00:00.000Z", "2026-12-17T23:00:00.000Z", 24],
    ["2026-12-31", "Africa/Lagos", "2026-12-30T23:00:00.000Z", "2026-12-31T23:00:00.000Z", 24],
  ])("%s in %s runs from %s to %s", (day, zone, from, to, span) => {
    const range = orderHistoryDayRange(day, zone);
    expect(range).toEqual({ from, to });
    expect(hours(range)).toBe(span);
  });

  it.each(["", "2026-02-30", "2026-3-29", "29/03/2026", "2026-03-29T00:00"])("refuses %j", (day) => {
    expect(() => orderHistoryDayRange(day, "Europe/Lisbon")).toThrow("Choose a valid order date.");
  });

  it("refuses a zone it cannot read", () => {
    expect(() => orderHistoryDayRange("2026-03-29", "Mars/Olympus")).toThrow("Choose a valid order date.");
  });
});
