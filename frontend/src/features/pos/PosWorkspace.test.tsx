import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { deferred, installFakeBackend } from "../../test/fixtures";
import type { PosBootstrap, PosBootstrapEnvelope, PosOrder } from "./pos-commands";
import { PosWorkspace, type PosWorkspaceProps } from "./PosWorkspace";
import { receiptSectionToLines } from "../printing/receipt-layout";

// Whole-screen flows take many clicks; a loaded machine must not fail them.
vi.setConfig({ testTimeout: 30_000 });

const ORDER_ID = "5b0c7d3e-2f1a-4b6c-9d8e-7f6a5b4c3d2e";

const SERVED: PosOrder = {
  id: ORDER_ID,
  orderNumber: "R-1007",
  status: "SERVED",
  orderType: "DINE_IN",
  total: "12500.00",
  completedAt: undefined,
  customerName: undefined,
  table: { id: "table-2", name: "Table 2", code: "T2" },
  items: [{ itemName: "Grilled fish", quantity: "1", unitPrice: "12500", totalAmount: "12500" }],
};

function bootstrap(changes: Partial<PosBootstrap> = {}): PosBootstrap {
  return {
    property: { name: "Harbour View", currency: "NGN" },
    categories: [
      {
        id: "mains",
        name: "Mains",
        items: [
          { id: "jollof", name: "Jollof Rice", price: "4500", stockControlled: false, description: undefined, imageUrl: undefined },
          { id: "suya", name: "Beef Suya", price: "3000", stockControlled: true, availableQuantity: "2", description: undefined, imageUrl: undefined },
          { id: "fish", name: "Grilled Fish", price: "12500", stockControlled: true, availableQuantity: "0", description: undefined, imageUrl: undefined },
        ],
      },
    ],
    tables: [
      { id: "table-1", code: "T1", name: "Table 1", area: "Terrace", capacity: 4 },
      { id: "table-2", code: "T2", name: "Table 2", area: undefined, capacity: 2 },
    ],
    orders: [SERVED],
    stays: [{ id: "stay-1", stayNumber: "S-1", room: { number: "204" }, primaryGuest: { firstName: "Adaeze", lastName: "Obi" } }],
    paymentMethods: [
      { id: "ledger", code: "LEDGER", name: "City ledger", type: "CREDIT_ACCOUNT", requiresReference: false },
      { id: "card", code: "CARD", name: "Card", type: "CARD", requiresReference: true },
      { id: "cash", code: "CASH", name: "Cash", type: "CASH", requiresReference: false },
    ],
    ownerHouseApprovers: [
      { id: "user-1", firstName: "Ama", lastName: "Mensah" },
      { id: "user-2", firstName: "Kwame", lastName: "Boateng" },
    ],
    ...changes,
  };
}

function envelope(source: "CLOUD" | "CACHE" = "CLOUD", data: PosBootstrap = bootstrap()): PosBootstrapEnvelope {
  return { data, source, cachedAt: "2026-12-17T10:00:00.000Z" };
}

const PROPS: PosWorkspaceProps = {
  outlet: "RESTAURANT",
  canComplete: true,
  canVoid: true,
  canManageOwnerHouse: true,
  currentUserId: "user-1",
};

const tile = (name: string) => screen.getByRole("button", { name: new RegExp(`^${name}, `) });

async function renderWorkspace(props: Partial<PosWorkspaceProps> = {}) {
  const view = render(<PosWorkspace {...PROPS} {...props} />);
  await act(async () => {});
  return { view, user: userEvent.setup() };
}

const cartLines = () =>
  within(screen.queryByRole("list", { name: "Cart lines" }) ?? document.createElement("ol"))
    .queryAllByRole("listitem")
    .map((item) => item.textContent);

describe("PosWorkspace: catalogue and cart", () => {
  it("caps a stock-controlled item at its stock and disables one that is sold out", async () => {
    installFakeBackend({ load_pos_bootstrap: () => envelope("CACHE") });
    const { user } = await renderWorkspace();

    expect(screen.getByText("Offline menu")).toBeInTheDocument();
    expect(screen.getByText("Offline data")).toBeInTheDocument();
    expect(tile("Grilled Fish")).toBeDisabled();
    expect(screen.getByText("Out of stock")).toBeInTheDocument();

    const suya = tile("Beef Suya");
    for (let i = 0; i < 4; i += 1) await user.click(suya);
    await user.click(tile("Jollof Rice"));
    await user.click(screen.getByRole("button", { name: "Add one Beef Suya" }));
    expect(screen.getByLabelText("Beef Suya quantity")).toHaveTextContent("2");
    expect(screen.getByText("NGN 10,500")).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Remove one Beef Suya" }));
    await user.click(screen.getByRole("button", { name: "Remove one Beef Suya" }));
    expect(screen.queryByLabelText("Beef Suya quantity")).not.toBeInTheDocument();
    await user.click(suya);
    expect(cartLines().map((text) => text?.slice(0, 2))).toEqual(["1J", "2B"]);
  });

  it("finds items by any part of the name in any letter case", async () => {
    installFakeBackend({ load_pos_bootstrap: () => envelope() });
    const { user } = await renderWorkspace();
    expect(screen.getByText("Live menu")).toBeInTheDocument();
    await user.type(screen.getByPlaceholderText("Search food or drink"), "SUY");
    expect(within(screen.getByRole("list", { name: "Menu items" })).getAllByRole("listitem")).toHaveLength(1);
    await user.clear(screen.getByPlaceholderText("Search food or drink"));
    await user.type(screen.getByPlaceholderText("Search food or drink"), "   ");
    expect(within(screen.getByRole("list", { name: "Menu items" })).getAllByRole("listitem")).toHaveLength(3);
  });

  it("drops a bootstrap answer that lands after the outlet changed", async () => {
    const restaurant = deferred<unknown>();
    const bar = deferred<unknown>();
    installFakeBackend({ load_pos_bootstrap: (args) => (args.outlet === "BAR" ? bar.promise : restaurant.promise) });
    const { view } = await renderWorkspace();
    view.rerender(<PosWorkspace {...PROPS} outlet="BAR" />);
    await act(async () => bar.resolve(envelope("CLOUD", bootstrap({ categories: [{ id: "c", name: "Cocktails", items: [] }] }))));
    await act(async () => restaurant.resolve(envelope("CACHE")));
    expect(screen.getByText("Cocktails")).toBeInTheDocument();
    expect(screen.queryByText("Mains")).not.toBeInTheDocument();
    expect(screen.getByText("Live menu")).toBeInTheDocument();
  });
});

describe("PosWorkspace: hold and send", () => {
  it("asks for a table before a dine-in order and calls nothing", async () => {
    const backend = installFakeBackend({ load_pos_bootstrap: () => envelope() });
    const { user } = await renderWorkspace();
    await user.click(tile("Jollof Rice"));
    await user.click(screen.getByRole("button", { name: "Send to kitchen" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Select a table for a dine-in order.");
    expect(backend.commandsCalled()).toEqual(["load_pos_bootstrap"]);
  });

  it("keeps the cart on a conflict and draws a new reference for the next attempt", async () => {
    const results = [
      { operationId: "op-1", state: "CONFLICT", order: null, message: "The table is closed for service." },
      { operationId: "op-2", state: "QUEUED", order: null, message: "Order saved locally and will sync automatically." },
    ];
    const backend = installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      submit_pos_order: () => results.shift(),
    });
    const { user } = await renderWorkspace();
    await user.selectOptions(screen.getByLabelText("Table"), "table-1");
    await user.click(tile("Jollof Rice"));
    await user.click(tile("Jollof Rice"));

    await user.click(screen.getByRole("button", { name: "Send to kitchen" }));
    expect(await screen.findByText("The table is closed for service.")).toBeInTheDocument();
    expect(screen.getByLabelText("Jollof Rice quantity")).toHaveTextContent("2");
    expect(screen.queryByRole("button", { name: "Print last invoice" })).not.toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Send to kitchen" }));
    expect(await screen.findByText("Order saved locally and will sync automatically.")).toBeInTheDocument();
    expect(screen.getByText("Order is empty")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Print last invoice" })).toBeInTheDocument();

    const sent = backend.calls.filter((call) => call.command === "submit_pos_order").map((call) => call.args.order as Record<string, unknown>);
    expect(sent).toHaveLength(2);
    expect(sent[0]!.clientReference).toMatch(/^DESKTOP-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(sent[1]!.clientReference).not.toBe(sent[0]!.clientReference);
    expect(sent[1]).toEqual({
      clientReference: sent[1]!.clientReference,
      orderType: "DINE_IN",
      tableId: "table-1",
      action: "SEND",
      items: [{ menuItemId: "jollof", quantity: 2 }],
    });
    // The queued invoice carries the reference's tail and its QUEUED state.
    const receipt = document.getElementById("pos-print-receipt")!;
    expect(receipt).toHaveTextContent(`P-${String(sent[1]!.clientReference).slice(-6).toUpperCase()}`);
    expect(receipt).toHaveTextContent("PENDING CLOUD SYNC");
  });

  it("sends room service with the stay and takeaway with neither table nor stay", async () => {
    const backend = installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      submit_pos_order: () => ({ operationId: "op", state: "SYNCED", order: { ...SERVED, status: "OPEN" }, message: "Order saved to the cloud." }),
    });
    const { user } = await renderWorkspace();
    await user.selectOptions(screen.getByLabelText("Table"), "table-1");
    await user.click(screen.getByRole("radio", { name: "To room" }));
    await user.selectOptions(screen.getByLabelText("In-house room"), "stay-1");
    expect(screen.getAllByText("Room 204 · Adaeze Obi").length).toBeGreaterThan(0);
    await user.click(tile("Jollof Rice"));
    await user.click(screen.getByRole("button", { name: "Hold" }));
    await screen.findByText("Order saved to the cloud.");
    await user.click(screen.getByRole("radio", { name: "Takeaway" }));
    await user.click(tile("Jollof Rice"));
    await user.click(screen.getByRole("button", { name: "Hold" }));
    await act(async () => {});

    const sent = backend.calls.filter((call) => call.command === "submit_pos_order").map((call) => call.args.order as Record<string, unknown>);
    expect(sent.map(({ orderType, tableId, stayId, action }) => ({ orderType, tableId, stayId, action }))).toEqual([
      { orderType: "ROOM_SERVICE", tableId: undefined, stayId: "stay-1", action: "HOLD" },
      { orderType: "TAKEAWAY", tableId: undefined, stayId: undefined, action: "HOLD" },
    ]);
    // A held order prints nothing.
    expect(screen.queryByRole("button", { name: /Print last/ })).not.toBeInTheDocument();
  });

  it("shows the fixed sentence for a command error while saving", async () => {
    installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      submit_pos_order: () => Promise.reject({ code: "DESKTOP_PERMISSION_DENIED", message: "This account cannot create POS orders." }),
    });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("radio", { name: "Takeaway" }));
    await user.click(tile("Jollof Rice"));
    await user.click(screen.getByRole("button", { name: "Send to kitchen" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("The order could not be saved.");
    expect(screen.getByLabelText("Jollof Rice quantity")).toHaveTextContent("1");
  });
});

describe("PosWorkspace: settlement", () => {
  async function openSettlement(handlers: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
    const backend = installFakeBackend({ load_pos_bootstrap: () => envelope(), ...handlers });
    const rendered = await renderWorkspace();
    await rendered.user.click(screen.getByRole("button", { name: /Tables/ }));
    await rendered.user.click(screen.getByRole("button", { name: /Table 2/ }));
    return { backend, ...rendered };
  }

  it("opens a served order from its table with the total prefilled and no credit account offered", async () => {
    const { user } = await openSettlement();
    expect(screen.getByText("Order R-1007 saved")).toBeInTheDocument();
    expect(screen.getByText("Order R-1007 selected for settlement.")).toBeInTheDocument();
    expect(screen.getByLabelText("Payment amount 1")).toHaveValue(12500);
    const methods = within(screen.getByLabelText("Payment method 1")).getAllByRole("option").map((option) => option.textContent);
    expect(methods).toEqual(["Method", "Card", "Cash"]);
    // The approver list leaves out the signed-in user.
    await user.click(screen.getByRole("radio", { name: "Owner/MD" }));
    const approvers = within(screen.getByLabelText("Independent approver")).getAllByRole("option").map((option) => option.textContent);
    expect(approvers).toEqual(["Independent approver", "Kwame Boateng"]);
  });

  it("settles with a card (with reference) and cash split and offers the receipt", async () => {
    let bootstrapCalls = 0;
    const { backend, user } = await openSettlement({
      load_pos_bootstrap: () => {
        bootstrapCalls += 1;
        return envelope();
      },
      complete_pos_order: () => ({ ...SERVED, status: "COMPLETED" }),
    });
    await user.clear(screen.getByLabelText("Payment amount 1"));
    await user.type(screen.getByLabelText("Payment amount 1"), "8000");
    await user.click(screen.getByRole("button", { name: "Split payment" }));
    expect(screen.getByLabelText("Payment amount 2")).toHaveValue(4500);
    await user.selectOptions(screen.getByLabelText("Payment method 2"), "cash");

    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Card requires a transaction reference.");
    expect(backend.commandsCalled()).not.toContain("complete_pos_order");

    await user.type(screen.getByPlaceholderText("Card reference"), " AUTH-5521 ");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    expect(await screen.findByText("Order R-1007 completed and payment confirmed.")).toBeInTheDocument();
    const call = backend.calls.find((entry) => entry.command === "complete_pos_order")!;
    expect(call.args).toMatchObject({
      outlet: "RESTAURANT",
      orderId: ORDER_ID,
      completion: {
        payments: [
          { paymentMethodId: "card", amount: 8000, reference: "AUTH-5521" },
          { paymentMethodId: "cash", amount: 4500 },
        ],
      },
    });
    expect(screen.queryByRole("region", { name: "Settlement" })).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Print last payment receipt" })).toBeInTheDocument();
    expect(document.getElementById("pos-print-receipt")).toHaveTextContent("Card + Cash");
    expect(bootstrapCalls).toBe(2);
  });

  it("reads the order again after an unconfirmed completion before offering settlement again", async () => {
    const gate = deferred<unknown>();
    let bootstrapCalls = 0;
    const { user } = await openSettlement({
      load_pos_bootstrap: () => {
        bootstrapCalls += 1;
        // The first answer holds the served order; the reread finds it gone (it was paid after all).
        return bootstrapCalls === 1 ? envelope() : gate.promise;
      },
      complete_pos_order: () => Promise.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "The cloud cannot be reached." }),
    });
    await user.selectOptions(screen.getByLabelText("Payment method 1"), "cash");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    expect(await screen.findByText("Payment could not be confirmed.")).toBeInTheDocument();
    expect(bootstrapCalls).toBe(2);
    expect(screen.getByRole("button", { name: "Checking order…" })).toBeDisabled();

    await act(async () => gate.resolve(envelope("CLOUD", bootstrap({ orders: [] }))));
    expect(screen.queryByRole("region", { name: "Settlement" })).not.toBeInTheDocument();
    expect(screen.getByText("Order R-1007 is no longer open. Check the Orders view before taking payment again.")).toBeInTheDocument();
  });

  it("keeps the settlement when the reread still shows the order served", async () => {
    const { user } = await openSettlement({
      complete_pos_order: () => Promise.reject({ code: "DESKTOP_POS_COMPLETION_REQUIRES_CLOUD", message: "x" }),
    });
    await user.selectOptions(screen.getByLabelText("Payment method 1"), "cash");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    expect(await screen.findByText("Payment could not be confirmed.")).toBeInTheDocument();
    expect(await screen.findByRole("button", { name: "Confirm NGN 12,500" })).toBeEnabled();
    expect(screen.getByLabelText("Payment amount 1")).toHaveValue(12500);
  });

  it("keeps the payment failure and the settlement when the reread itself fails", async () => {
    let bootstrapCalls = 0;
    const { user } = await openSettlement({
      load_pos_bootstrap: () => {
        bootstrapCalls += 1;
        return bootstrapCalls === 1 ? envelope() : Promise.reject({ code: "DESKTOP_AUTH_REQUIRED", message: "x" });
      },
      complete_pos_order: () => Promise.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "x" }),
    });
    await user.selectOptions(screen.getByLabelText("Payment method 1"), "cash");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    expect(await screen.findByRole("button", { name: "Confirm NGN 12,500" })).toBeEnabled();
    expect(bootstrapCalls).toBe(2);
    expect(screen.getByRole("alert")).toHaveTextContent("Payment could not be confirmed.");
  });

  it("sends a sent order to the Orders view instead of settlement", async () => {
    const sent = { ...SERVED, status: "SENT" };
    const backend = installFakeBackend({
      load_pos_bootstrap: () => envelope("CLOUD", bootstrap({ orders: [sent] })),
      load_pos_order_history: () => [sent],
    });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("button", { name: /Tables/ }));
    await user.click(screen.getByRole("button", { name: /Table 2/ }));
    expect(screen.getByRole("heading", { name: "Orders and reprints" })).toBeInTheDocument();
    expect(backend.commandsCalled()).toContain("load_pos_order_history");
    expect(screen.queryByRole("region", { name: "Settlement" })).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: /Menu/ }));
    expect(screen.getByText("Order R-1007 is sent. Mark it served before taking payment.")).toBeInTheDocument();
  });
});

describe("PosWorkspace: orders, void and reprint", () => {
  const open = { ...SERVED, id: "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d", orderNumber: "R-1010", status: "OPEN" };
  const done = { ...SERVED, id: "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d", orderNumber: "R-1001", status: "COMPLETED", payments: [] };

  it("shows the buttons each order allows", async () => {
    installFakeBackend({ load_pos_bootstrap: () => envelope(), load_pos_order_history: () => [open, SERVED, done] });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("button", { name: /Orders/ }));
    const buttons = (number: string) =>
      within(screen.getByRole("listitem", { name: `Order ${number}` }))
        .getAllByRole("button")
        .map((button) => button.textContent);
    expect(buttons("R-1010")).toEqual(["Invoice", "Void"]);
    expect(buttons("R-1007")).toEqual(["Invoice", "Take payment", "Void"]);
    expect(buttons("R-1001")).toEqual(["Invoice", "Receipt"]);
    expect(screen.getByRole("button", { name: /Orders/ })).toHaveTextContent("3");
  });

  it("shows a void failure beside the form and keeps the reason", async () => {
    const backend = installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      load_pos_order_history: () => [open],
      void_pos_order: () => Promise.reject({ code: "DESKTOP_POS_VOID_REQUIRES_CLOUD", message: "Voiding requires the cloud." }),
    });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("button", { name: /Orders/ }));
    await user.click(screen.getByRole("button", { name: "Void" }));
    const reason = screen.getByPlaceholderText("Describe the mistake");
    expect(reason).toHaveFocus();
    await user.type(reason, "abc   ");
    expect(screen.getByRole("button", { name: "Void order" })).toBeDisabled();
    await user.clear(reason);
    await user.type(reason, "  Wrong table  ");
    await user.click(screen.getByRole("button", { name: "Void order" }));

    const card = within(screen.getByRole("listitem", { name: "Order R-1010" }));
    expect(await card.findByRole("alert")).toHaveTextContent("The order could not be voided.");
    expect(card.getByPlaceholderText("Describe the mistake")).toHaveValue("  Wrong table  ");
    expect(backend.calls.find((call) => call.command === "void_pos_order")!.args).toMatchObject({ orderId: open.id, reason: "Wrong table" });
  });

  it("voids with a reason and reloads the day and the bootstrap", async () => {
    const backend = installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      load_pos_order_history: () => [open],
      void_pos_order: () => ({ ...open, status: "VOIDED" }),
    });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("button", { name: /Orders/ }));
    await user.click(screen.getByRole("button", { name: "Void" }));
    await user.type(screen.getByPlaceholderText("Describe the mistake"), "Guest left");
    await user.click(screen.getByRole("button", { name: "Void order" }));
    await act(async () => {});
    expect(backend.commandsCalled().filter((name) => name !== "void_pos_order")).toEqual([
      "load_pos_bootstrap",
      "load_pos_order_history",
      "load_pos_bootstrap",
      "load_pos_order_history",
    ]);
    expect(screen.queryByPlaceholderText("Describe the mistake")).not.toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: /Menu/ }));
    expect(screen.getByText("Order R-1010 was voided.")).toBeInTheDocument();
  });

  it("shows the fixed text when the history cannot be loaded", async () => {
    installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      load_pos_order_history: () => Promise.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "The cloud cannot be reached." }),
    });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("button", { name: /Orders/ }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent("Orders could not be loaded");
    expect(alert).toHaveTextContent("Orders could not be loaded.");
  });

  it("reprints a completed order's receipt, shows a print failure in the error line, and prints the section in the page", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    const backend = installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      load_pos_order_history: () => [done],
      list_thermal_printers: () => Promise.reject("The print service could not list the installed printers."),
    });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("button", { name: /Orders/ }));
    await user.click(screen.getByRole("button", { name: "Receipt" }));
    expect(await screen.findByText("The print service could not list the installed printers.")).toBeInTheDocument();
    expect(alert).not.toHaveBeenCalled();
    const receipt = document.getElementById("pos-print-receipt")!;
    expect(receipt).toHaveTextContent("Payment confirmed");

    // "Print last" prints the very section the page holds.
    backend.handlers.list_thermal_printers = () => ({ supported: true, defaultPrinter: null, printers: [] });
    backend.handlers.print_thermal_receipt = () => null;
    await user.click(screen.getByRole("button", { name: "Print last payment receipt" }));
    await waitFor(() => expect(backend.commandsCalled()).toContain("print_thermal_receipt"));
    const printed = backend.calls.find((call) => call.command === "print_thermal_receipt");
    expect(printed?.args).toEqual({ input: { lines: receiptSectionToLines(document.getElementById("pos-print-receipt")!) } });
    alert.mockRestore();
  });
});
