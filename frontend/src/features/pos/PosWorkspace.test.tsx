import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { announceOutboxSynced } from "../../lib/cloud-state";
import { deferred, installFakeBackend, operation } from "../../test/fixtures";
import type { PosBootstrap, PosBootstrapEnvelope, PosOrder } from "./pos-commands";
import { PrintFailureNoticeProvider, PrintFailureNotices } from "../printing";
import { PosOrderMemoryProvider } from "./order-memory";
import { PosWorkspace, type PosWorkspaceProps } from "./PosWorkspace";
import { queuedOrdersRefusedText } from "./pos-cart-state";
import { receiptSectionToLines } from "../printing/receipt-layout";
import { withoutIsolates } from "../../lib/bidi-text";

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

/** Waits for the notice line to read `text` (its order numbers are set apart in <bdi>). */
async function findNotice(text: string) {
  await waitFor(() => expect(screen.getByRole("status")).toHaveTextContent(text));
}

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

    // The catalogue's check yields to the page between slices: on a busy machine it lands a little later.
    expect(await screen.findByText("Offline menu")).toBeInTheDocument();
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

  it("keeps the cart and its reference on a conflict, so the next press is the same order", async () => {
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
    // A refusal is an error, never the green notice.
    expect(await screen.findByRole("alert")).toHaveTextContent("The table is closed for service.");
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.getByLabelText("Jollof Rice quantity")).toHaveTextContent("2");
    expect(screen.queryByRole("button", { name: "Print last invoice" })).not.toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Send to kitchen" }));
    expect(await screen.findByText("Order saved locally and will sync automatically.")).toBeInTheDocument();
    expect(screen.getByText("Order is empty")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Print last invoice" })).toBeInTheDocument();

    const sent = backend.calls.filter((call) => call.command === "submit_pos_order").map((call) => call.args.order as Record<string, unknown>);
    expect(sent).toHaveLength(2);
    expect(sent[0]!.clientReference).toMatch(/^DESKTOP-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(sent[1]).toEqual({
      clientReference: sent[0]!.clientReference,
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

  it("sends an unanswered cart again under its reference until the waiter changes it", async () => {
    const answers: Array<() => unknown> = [
      () => Promise.reject({ code: "DESKTOP_API_RESPONSE_INVALID", message: "The cloud returned an invalid response." }),
      () => Promise.reject({ code: "DESKTOP_API_RESPONSE_INVALID", message: "The cloud returned an invalid response." }),
      () => Promise.reject({ code: "DESKTOP_API_RESPONSE_INVALID", message: "The cloud returned an invalid response." }),
      () => ({ operationId: "op", state: "SYNCED", order: { ...SERVED, status: "SENT" }, message: "Order saved to the cloud." }),
      () => ({ operationId: "op", state: "SYNCED", order: { ...SERVED, status: "SENT" }, message: "Order saved to the cloud." }),
    ];
    const backend = installFakeBackend({ load_pos_bootstrap: () => envelope(), submit_pos_order: () => answers.shift()!() });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("radio", { name: "Takeaway" }));
    await user.click(tile("Jollof Rice"));
    const send = async () => {
      await user.click(screen.getByRole("button", { name: "Send to kitchen" }));
      await act(async () => {});
    };
    await send();
    await send();
    await user.click(tile("Beef Suya"));
    await send();
    await send();
    await user.click(tile("Jollof Rice"));
    await send();

    const references = backend.calls.filter((call) => call.command === "submit_pos_order").map((call) => (call.args.order as Record<string, unknown>).clientReference);
    expect(references).toHaveLength(5);
    expect(references[1]).toBe(references[0]);
    // A changed cart is a new order; once confirmed, the next cart is new too.
    expect(references[2]).not.toBe(references[0]);
    expect(references[3]).toBe(references[2]);
    expect(references[4]).not.toBe(references[2]);
  });

  it("tells a refusal during a later sync in the error line, in place of the saved-locally notice", async () => {
    installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      submit_pos_order: () => ({ operationId: "op-q", state: "QUEUED", order: null, message: "Order saved locally and will sync automatically." }),
    });
    const { user } = await renderWorkspace();
    await user.selectOptions(screen.getByLabelText("Table"), "table-1");
    await user.click(tile("Jollof Rice"));
    await user.click(screen.getByRole("button", { name: "Send to kitchen" }));
    expect(await screen.findByRole("status")).toHaveTextContent("Order saved locally and will sync automatically.");
    const reference = document.getElementById("pos-print-receipt")!.textContent!.match(/P-[0-9A-F]{6}/)![0];

    // A run that leaves the order waiting changes nothing; one that refuses it is told here.
    act(() => announceOutboxSynced([operation("op-q", "PENDING", { operationType: "POS_ORDER_CREATE" })]));
    expect(screen.queryByRole("alert")).toBeNull();
    act(() => announceOutboxSynced([operation("op-q", "CONFLICT", { operationType: "POS_ORDER_CREATE" })]));
    expect(screen.getByRole("alert")).toHaveTextContent(queuedOrdersRefusedText([reference]));
    expect(screen.queryByRole("status")).toBeNull();
    // Its invoice is no longer offered: the order does not exist.
    expect(screen.queryByRole("button", { name: "Print last invoice" })).toBeNull();
  });

  it("says offline on the rail and menu as soon as any command finds the cloud unreachable, and live again once answered", async () => {
    installFakeBackend({
      load_pos_bootstrap: () => envelope("CLOUD"),
      load_pos_order_history: () => Promise.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "The cloud API cannot be reached." }),
    });
    const { user } = await renderWorkspace();
    expect(screen.getByText("Cloud connected")).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: /^Orders/ }));
    expect(await screen.findByText("Offline data")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: /^Menu/ }));
    expect(screen.getByText("Offline menu")).toBeInTheDocument();

    // The next bootstrap the cloud answers brings it back.
    await user.click(screen.getByRole("button", { name: "Refresh menu" }));
    expect(await screen.findByText("Cloud connected")).toBeInTheDocument();
    expect(screen.getByText("Live menu")).toBeInTheDocument();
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
    expect(screen.getByRole("heading", { name: "Current order" }).nextElementSibling).toHaveTextContent("Room 204 · Adaeze Obi");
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
    expect(screen.getByRole("region", { name: "Settlement" })).toHaveTextContent("Order R-1007 saved");
    expect(screen.getByRole("status")).toHaveTextContent("Order R-1007 selected for settlement.");
    expect(screen.getByLabelText("Payment amount 1")).toHaveValue(12500);
    const methods = within(screen.getByLabelText("Payment method 1")).getAllByRole("option").map((option) => option.textContent);
    expect(methods).toEqual(["Method", "Card", "Cash"]);
    // The approver list leaves out the signed-in user.
    await user.click(screen.getByRole("radio", { name: "Owner/MD" }));
    const approvers = within(screen.getByLabelText("Independent approver"))
      .getAllByRole("option")
      .map((option) => withoutIsolates(option.textContent ?? ""));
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

    await user.type(screen.getByLabelText("Card reference"), " AUTH-5521 ");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    await findNotice("Order R-1007 completed and payment confirmed.");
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

  it("posts to a guest room only once a room is chosen, and offers no room without in-house stays", async () => {
    const { backend, user } = await openSettlement({ complete_pos_order: () => ({ ...SERVED, status: "COMPLETED" }) });
    await user.click(screen.getByRole("radio", { name: "Post to room" }));
    const rooms = within(screen.getByLabelText("Guest room"))
      .getAllByRole("option")
      .map((option) => withoutIsolates(option.textContent ?? ""));
    expect(rooms).toEqual(["Select guest room", "Room 204 · Adaeze Obi"]);
    await user.click(screen.getByRole("button", { name: "Post charge to room" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Select an in-house room for this charge.");
    expect(backend.commandsCalled()).not.toContain("complete_pos_order");

    await user.selectOptions(screen.getByLabelText("Guest room"), "stay-1");
    await user.click(screen.getByRole("button", { name: "Post charge to room" }));
    await findNotice("Order R-1007 completed and payment confirmed.");
    const call = backend.calls.find((entry) => entry.command === "complete_pos_order")!;
    expect(call.args.completion).toEqual({ postToRoom: true, stayId: "stay-1" });
    expect(document.getElementById("pos-print-receipt")).toHaveTextContent("Posted to room");

    installFakeBackend({ load_pos_bootstrap: () => envelope("CLOUD", bootstrap({ stays: [] })) });
    const empty = await renderWorkspace();
    await empty.user.click(within(empty.view.container).getByRole("button", { name: /Tables/ }));
    await empty.user.click(within(empty.view.container).getByRole("button", { name: /Table 2/ }));
    expect(within(empty.view.container).getByRole("radio", { name: "Post to room" })).toBeDisabled();
  });

  it("charges the Owner/MD account only with every field, the classification setting the recovery", async () => {
    const { backend, user } = await openSettlement({ complete_pos_order: () => ({ ...SERVED, status: "COMPLETED" }) });
    await user.click(screen.getByRole("radio", { name: "Owner/MD" }));
    const fill = async (beneficiary: string, purpose: string, reference: string, approver: string) => {
      for (const [label, text] of [["Beneficiary", beneficiary], ["Purpose", purpose], ["Approval reference", reference]] as const) {
        await user.clear(screen.getByLabelText(label));
        // Pasted rather than typed key by key: the refusals do not depend on typing, and a busy machine is slow at it.
        if (text !== "") {
          await user.click(screen.getByLabelText(label));
          await user.paste(text);
        }
      }
      await user.selectOptions(screen.getByLabelText("Independent approver"), approver);
    };
    const refusal = "Enter the beneficiary, purpose, approval reference, and independent approver.";
    for (const [beneficiary, purpose, reference, approver] of [
      ["", "Lunch with the board", "MD-77", "user-2"],
      ["Chief Okafor", "Tea", "MD-77", "user-2"],
      ["Chief Okafor", "Lunch with the board", "   ", "user-2"],
      ["Chief Okafor", "Lunch with the board", "MD-77", ""],
    ]) {
      await fill(beneficiary!, purpose!, reference!, approver!);
      await user.click(screen.getByRole("button", { name: "Charge Owner/MD account" }));
      expect(screen.getByRole("alert")).toHaveTextContent(refusal);
    }
    expect(backend.commandsCalled()).not.toContain("complete_pos_order");

    await user.selectOptions(screen.getByLabelText("Classification"), "OWNER_CREDIT_PURCHASE");
    await fill("Chief Okafor", "Lunch with the board", "MD-77", "user-2");
    await user.click(screen.getByRole("button", { name: "Charge Owner/MD account" }));
    await findNotice("Order R-1007 completed and payment confirmed.");
    const posting = (backend.calls.find((entry) => entry.command === "complete_pos_order")!.args.completion as { ownerHouse: Record<string, unknown> })
      .ownerHouse;
    expect(posting).toMatchObject({
      type: "OWNER_CREDIT_PURCHASE",
      beneficiary: "Chief Okafor",
      purpose: "Lunch with the board",
      approvalReference: "MD-77",
      approvedById: "user-2",
      recoverable: true,
    });
    expect(posting.clientReference).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(document.getElementById("pos-print-receipt")).toHaveTextContent("Owner/MD House Account");
  });

  const NOT_CONFIRMED = {
    code: "DESKTOP_POS_COMPLETION_REQUIRES_CLOUD",
    message: "Payment and room posting require the cloud. The payment was not confirmed: check the order before taking payment again.",
  };

  it("reads the order again after an unconfirmed completion and shows the backend's words", async () => {
    const gate = deferred<unknown>();
    let bootstrapCalls = 0;
    const { user } = await openSettlement({
      load_pos_bootstrap: () => {
        bootstrapCalls += 1;
        // The first answer holds the served order; the reread finds it gone (it was paid after all).
        return bootstrapCalls === 1 ? envelope() : gate.promise;
      },
      complete_pos_order: () => Promise.reject(NOT_CONFIRMED),
    });
    await user.selectOptions(screen.getByLabelText("Payment method 1"), "cash");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(NOT_CONFIRMED.message);
    expect(bootstrapCalls).toBe(2);
    expect(screen.getByRole("button", { name: "Checking order…" })).toBeDisabled();

    await act(async () => gate.resolve(envelope("CLOUD", bootstrap({ orders: [] }))));
    expect(screen.queryByRole("region", { name: "Settlement" })).not.toBeInTheDocument();
    expect(screen.getByRole("status")).toHaveTextContent("Order R-1007 is no longer open. Check the Orders view before taking payment again.");
  });

  it("offers settlement again when a live reread still shows the order served", async () => {
    const { user } = await openSettlement({ complete_pos_order: () => Promise.reject(NOT_CONFIRMED) });
    await user.selectOptions(screen.getByLabelText("Payment method 1"), "cash");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    expect(await screen.findByRole("button", { name: "Confirm NGN 12,500" })).toBeEnabled();
    expect(screen.getByRole("alert")).toHaveTextContent(NOT_CONFIRMED.message);
    expect(screen.getByLabelText("Payment amount 1")).toHaveValue(12500);
  });

  it.each([
    ["served from the saved copy", () => envelope("CACHE")],
    ["that fails", () => Promise.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "The cloud cannot be reached." })],
  ])("keeps settlement closed with the warning after a reread %s, until a live one shows the order unpaid", async (_label, reread) => {
    let bootstrapCalls = 0;
    let live = false;
    const { user } = await openSettlement({
      load_pos_bootstrap: () => {
        bootstrapCalls += 1;
        if (bootstrapCalls === 1 || live) return envelope();
        return reread();
      },
      complete_pos_order: () => Promise.reject(NOT_CONFIRMED),
    });
    await user.selectOptions(screen.getByLabelText("Payment method 1"), "cash");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    await act(async () => {});
    expect(screen.queryByRole("region", { name: "Settlement" })).not.toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent(NOT_CONFIRMED.message);

    // Picking the order again reads the cloud first; the saved copy proves nothing.
    await user.click(screen.getByRole("button", { name: /Tables/ }));
    await user.click(screen.getByRole("button", { name: /Table 2/ }));
    await act(async () => {});
    expect(bootstrapCalls).toBe(3);
    expect(screen.queryByRole("region", { name: "Settlement" })).not.toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent(NOT_CONFIRMED.message);

    live = true;
    await user.click(screen.getByRole("button", { name: /Tables/ }));
    await user.click(screen.getByRole("button", { name: /Table 2/ }));
    await act(async () => {});
    expect(screen.getByRole("region", { name: "Settlement" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Confirm NGN 12,500" })).toBeEnabled();
  });

  it("does not read the order again after a refusal made before sending", async () => {
    let bootstrapCalls = 0;
    const { user } = await openSettlement({
      load_pos_bootstrap: () => {
        bootstrapCalls += 1;
        return envelope();
      },
      complete_pos_order: () => Promise.reject({ code: "DESKTOP_PERMISSION_DENIED", message: "This account cannot complete POS orders." }),
    });
    await user.selectOptions(screen.getByLabelText("Payment method 1"), "cash");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Payment could not be confirmed.");
    expect(bootstrapCalls).toBe(1);
    expect(screen.getByRole("button", { name: "Confirm NGN 12,500" })).toBeEnabled();
  });

  const PAID_ELSEWHERE = bootstrap({ orders: [] });

  it.each([
    // what the completion answered, the error line, whether the order is read again
    [
      "never sent",
      { code: "DESKTOP_POS_COMPLETION_REQUIRES_CLOUD", message: "Payment and room posting require the cloud. The order is still open; reconnect and try again." },
      "Payment and room posting require the cloud. The order is still open; reconnect and try again.",
      false,
    ],
    ["sent and unanswered", NOT_CONFIRMED, NOT_CONFIRMED.message, true],
    [
      "a failing server",
      { code: "INTERNAL_ERROR", message: "The cloud failed while taking the payment, so it was not confirmed. Check the order before taking payment again." },
      "The cloud failed while taking the payment, so it was not confirmed. Check the order before taking payment again.",
      true,
    ],
    [
      "an unreadable answer",
      { code: "DESKTOP_API_RESPONSE_INVALID", message: "The cloud's answer could not be read, so the payment was not confirmed. Check the order before taking payment again." },
      "The cloud's answer could not be read, so the payment was not confirmed. Check the order before taking payment again.",
      true,
    ],
    ["the cloud's refusal", { code: "POS_ORDER_ALREADY_COMPLETED", message: "This order is already completed." }, "Payment could not be confirmed.", false],
  ])("after a completion %s the error line reads its own sentence", async (_case, answer, text, rereads) => {
    let bootstrapCalls = 0;
    const { user } = await openSettlement({
      load_pos_bootstrap: () => {
        bootstrapCalls += 1;
        return envelope("CLOUD", bootstrapCalls === 1 ? bootstrap() : PAID_ELSEWHERE);
      },
      complete_pos_order: () => Promise.reject(answer),
    });
    await user.selectOptions(screen.getByLabelText("Payment method 1"), "cash");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    await act(async () => {});
    expect(screen.getByRole("alert")).toHaveTextContent(text);
    expect(bootstrapCalls).toBe(rereads ? 2 : 1);
    if (rereads) {
      // The live read no longer lists the order: it was paid after all.
      expect(screen.queryByRole("region", { name: "Settlement" })).not.toBeInTheDocument();
    } else {
      // The order is still open: the settlement stays as it was for another try.
      expect(screen.getByRole("button", { name: "Confirm NGN 12,500" })).toBeEnabled();
      expect(screen.getByLabelText("Payment method 1")).toHaveValue("cash");
    }
  });

  it("closes after an unconfirmed completion only the order it read again, not one picked meanwhile", async () => {
    const other: PosOrder = { ...SERVED, id: "7c6b5a49-3827-4615-8a4b-3c2d1e0f9a8b", orderNumber: "R-1011", total: "3000", table: { id: "table-1", name: "Table 1", code: "T1" } };
    const reread = deferred<unknown>();
    let bootstrapCalls = 0;
    const { user } = await openSettlement({
      load_pos_bootstrap: () => {
        bootstrapCalls += 1;
        return bootstrapCalls === 1 ? envelope("CLOUD", bootstrap({ orders: [SERVED, other] })) : reread.promise;
      },
      complete_pos_order: () => Promise.reject(NOT_CONFIRMED),
    });
    await user.selectOptions(screen.getByLabelText("Payment method 1"), "cash");
    await user.click(screen.getByRole("button", { name: "Confirm NGN 12,500" }));
    await act(async () => {});
    await user.click(screen.getByRole("button", { name: /Tables/ }));
    await user.click(screen.getByRole("button", { name: /Table 1/ }));
    expect(screen.getByRole("region", { name: "Settlement" })).toHaveTextContent("Order R-1011 saved");

    await act(async () => reread.resolve(envelope("CLOUD", bootstrap({ orders: [other] }))));
    expect(screen.getByRole("region", { name: "Settlement" })).toHaveTextContent("Order R-1011 saved");
    expect(screen.getByLabelText("Payment amount 1")).toHaveValue(3000);
  });

  it("prefills a total given with three decimals whole", async () => {
    const dinar = { ...SERVED, total: "12.345", items: [{ itemName: "Machboos", quantity: "1", unitPrice: "12.345", totalAmount: "12.345" }] };
    installFakeBackend({ load_pos_bootstrap: () => envelope("CLOUD", bootstrap({ orders: [dinar] })) });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("button", { name: /Tables/ }));
    await user.click(screen.getByRole("button", { name: /Table 2/ }));
    expect(screen.getByLabelText("Payment amount 1")).toHaveValue(12.345);
    expect(screen.getByRole("button", { name: "Confirm NGN 12.345" })).toBeInTheDocument();
  });

  it("offers the Owner/MD account only with the owner-house permission", async () => {
    installFakeBackend({ load_pos_bootstrap: () => envelope() });
    const { user } = await renderWorkspace({ canManageOwnerHouse: false });
    await user.click(screen.getByRole("button", { name: /Tables/ }));
    await user.click(screen.getByRole("button", { name: /Table 2/ }));
    expect(screen.getAllByRole("radio", { name: /Pay now|Post to room|Owner\/MD/ }).map((radio) => radio.textContent)).toEqual([
      "Pay now",
      "Post to room",
    ]);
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
    expect(screen.getByRole("status")).toHaveTextContent("Order R-1007 is sent. Mark it served before taking payment.");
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
    expect(await card.findByRole("alert")).toHaveTextContent("Voiding requires the cloud.");
    expect(card.getByPlaceholderText("Describe the mistake")).toHaveValue("  Wrong table  ");
    expect(backend.calls.find((call) => call.command === "void_pos_order")!.args).toMatchObject({ orderId: open.id, reason: "Wrong table" });
  });

  it("tells a reason too long for the backend as too long, and sends nothing", async () => {
    const backend = installFakeBackend({ load_pos_bootstrap: () => envelope(), load_pos_order_history: () => [open] });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("button", { name: /Orders/ }));
    await user.click(screen.getByRole("button", { name: "Void" }));
    // 500 letters of two bytes each: within the field's limit, twice the backend's.
    await user.click(screen.getByPlaceholderText("Describe the mistake"));
    await user.paste("é".repeat(500));
    await user.click(screen.getByRole("button", { name: "Void order" }));
    const card = within(screen.getByRole("listitem", { name: "Order R-1010" }));
    expect(card.getByRole("alert")).toHaveTextContent("The reason is too long to send. Shorten it and try again.");
    expect(backend.commandsCalled()).not.toContain("void_pos_order");
  });

  it("shows the fixed sentence when the cloud refuses the void", async () => {
    installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      load_pos_order_history: () => [open],
      void_pos_order: () => Promise.reject({ code: "POS_ORDER_NOT_VOIDABLE", message: "Completed orders cannot be voided." }),
    });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("button", { name: /Orders/ }));
    await user.click(screen.getByRole("button", { name: "Void" }));
    await user.type(screen.getByPlaceholderText("Describe the mistake"), "Guest left");
    await user.click(screen.getByRole("button", { name: "Void order" }));
    const card = within(screen.getByRole("listitem", { name: "Order R-1010" }));
    expect(await card.findByRole("alert")).toHaveTextContent("The order could not be voided.");
    expect(card.getByPlaceholderText("Describe the mistake")).toHaveValue("Guest left");
  });

  it("after a void answered late, reads the day again and shows the order voided", async () => {
    let historyCalls = 0;
    installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      load_pos_order_history: () => {
        historyCalls += 1;
        return historyCalls === 1 ? [open] : [{ ...open, status: "VOIDED" }];
      },
      void_pos_order: () =>
        Promise.reject({ code: "DESKTOP_POS_VOID_UNCONFIRMED", message: "The void was not confirmed: check the order before voiding it again." }),
    });
    const { user } = await renderWorkspace();
    await user.click(screen.getByRole("button", { name: /Orders/ }));
    await user.click(screen.getByRole("button", { name: "Void" }));
    await user.type(screen.getByPlaceholderText("Describe the mistake"), "Guest left");
    await user.click(screen.getByRole("button", { name: "Void order" }));
    await act(async () => {});
    expect(historyCalls).toBe(2);
    expect(screen.queryByPlaceholderText("Describe the mistake")).not.toBeInTheDocument();
    expect(within(screen.getByRole("listitem", { name: "Order R-1010" })).getByText(/voided/i)).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: /Menu/ }));
    expect(screen.getByRole("status")).toHaveTextContent("Order R-1010 was voided.");
    expect(screen.queryByRole("alert")).toBeNull();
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
    expect(screen.getByRole("status")).toHaveTextContent("Order R-1010 was voided.");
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

describe("PosWorkspace: what outlives the screen", () => {
  const screenWithMemory = (shown: PosWorkspaceProps["outlet"] | null) => (
    <PosOrderMemoryProvider>
      <PrintFailureNoticeProvider>
        <PrintFailureNotices />
        {shown !== null && <PosWorkspace {...PROPS} outlet={shown} key={shown} />}
      </PrintFailureNoticeProvider>
    </PosOrderMemoryProvider>
  );

  it("keeps an outlet's unsent cart, table and order type while another screen is shown, and only that outlet's", async () => {
    installFakeBackend({ load_pos_bootstrap: () => envelope() });
    const user = userEvent.setup();
    const view = render(screenWithMemory("RESTAURANT"));
    await act(async () => {});
    await user.click(tile("Jollof Rice"));
    await user.click(tile("Beef Suya"));
    await user.selectOptions(screen.getByLabelText("Table"), "table-1");

    view.rerender(screenWithMemory(null));
    view.rerender(screenWithMemory("BAR"));
    await act(async () => {});
    expect(cartLines()).toEqual([]);
    view.rerender(screenWithMemory("RESTAURANT"));
    await act(async () => {});
    expect(cartLines().map((text) => text?.slice(0, 2))).toEqual(["1J", "2B"]);
    expect(screen.getByLabelText("Table")).toHaveValue("table-1");
  });

  it("empties the kept cart when its order is saved after the screen was left, so it is not sent twice", async () => {
    const answer = deferred<unknown>();
    const backend = installFakeBackend({ load_pos_bootstrap: () => envelope(), submit_pos_order: () => answer.promise });
    const user = userEvent.setup();
    const view = render(screenWithMemory("RESTAURANT"));
    await act(async () => {});
    await user.click(screen.getByRole("radio", { name: "Takeaway" }));
    await user.click(tile("Jollof Rice"));
    await user.click(screen.getByRole("button", { name: "Send to kitchen" }));
    view.rerender(screenWithMemory(null));
    await act(async () => answer.resolve({ operationId: "op-1", state: "QUEUED", order: null, message: "Order saved locally and will sync automatically." }));

    view.rerender(screenWithMemory("RESTAURANT"));
    await act(async () => {});
    expect(cartLines()).toEqual([]);
    expect(backend.commandsCalled().filter((name) => name === "submit_pos_order")).toHaveLength(1);
  });

  it("keeps the reference of a cart refused while the screen was away, so the next press is the same order", async () => {
    const answer = deferred<unknown>();
    const backend = installFakeBackend({ load_pos_bootstrap: () => envelope(), submit_pos_order: () => answer.promise });
    const user = userEvent.setup();
    const view = render(screenWithMemory("RESTAURANT"));
    await act(async () => {});
    await user.click(screen.getByRole("radio", { name: "Takeaway" }));
    await user.click(tile("Jollof Rice"));
    await user.click(screen.getByRole("button", { name: "Hold" }));
    view.rerender(screenWithMemory(null));
    await act(async () => answer.resolve({ operationId: "op-1", state: "CONFLICT", order: null, message: "Kitchen closed." }));

    view.rerender(screenWithMemory("RESTAURANT"));
    await act(async () => {});
    backend.handlers.submit_pos_order = () => ({ operationId: "op-2", state: "SYNCED", order: null, message: "Order saved to the cloud." });
    await user.click(screen.getByRole("button", { name: "Hold" }));
    const references = backend.calls
      .filter((call) => call.command === "submit_pos_order")
      .map((call) => (call.args.order as { clientReference: string }).clientReference);
    expect(references).toHaveLength(2);
    expect(references[1]).toBe(references[0]);
  });

  it("starts another memory empty", async () => {
    installFakeBackend({ load_pos_bootstrap: () => envelope() });
    const user = userEvent.setup();
    const view = render(<div key="first">{screenWithMemory("RESTAURANT")}</div>);
    await act(async () => {});
    await user.click(tile("Jollof Rice"));
    view.rerender(<div key="second">{screenWithMemory("RESTAURANT")}</div>);
    await act(async () => {});
    expect(cartLines()).toEqual([]);
  });

  it("tells a print that fails after the screen was left in the workspace, until dismissed", async () => {
    const printing = deferred<unknown>();
    const done = { ...SERVED, id: "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d", orderNumber: "R-1001", status: "COMPLETED", payments: [] };
    const backend = installFakeBackend({
      load_pos_bootstrap: () => envelope(),
      load_pos_order_history: () => [done],
      list_thermal_printers: () => ({ supported: true, defaultPrinter: "Bar", printers: ["Bar"] }),
      print_thermal_receipt: () => printing.promise,
    });
    const user = userEvent.setup();
    const view = render(screenWithMemory("RESTAURANT"));
    await act(async () => {});
    await user.click(screen.getByRole("button", { name: /Orders/ }));
    await user.click(screen.getByRole("button", { name: "Receipt" }));
    await waitFor(() => expect(backend.commandsCalled()).toContain("print_thermal_receipt"));
    view.rerender(screenWithMemory(null));
    // A print server that does not answer is given up on seconds later.
    await act(async () => printing.reject("The print service did not answer in time."));

    expect(screen.getByRole("alert")).toHaveTextContent("Restaurant receipt not printed. The print service did not answer in time.");
    await user.click(screen.getByRole("button", { name: "Dismiss print failure" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("PosWorkspace: cloud data in the app's sentences", () => {
  const OVERRIDE = "\u202e";

  it("sets names apart from the words around them and lists an item of two categories twice", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const jollof = bootstrap().categories[0]!.items[0]!;
    const named = `${OVERRIDE}gpj.exe`;
    const order = { ...SERVED, orderNumber: `R-${OVERRIDE}77`, table: { id: "table-2", name: `Table ${OVERRIDE}3`, code: "T3" }, items: [{ itemName: named, quantity: "2", unitPrice: "1", totalAmount: "2" }] };
    installFakeBackend({
      load_pos_bootstrap: () =>
        envelope("CLOUD", bootstrap({ categories: [...bootstrap().categories, { id: "specials", name: "Specials", items: [jollof] }] })),
      load_pos_order_history: () => [order],
    });
    const { user } = await renderWorkspace();
    expect(within(screen.getByRole("list", { name: "Menu items" })).getAllByRole("button", { name: /^Jollof Rice, / })).toHaveLength(2);
    expect(errors.mock.calls.some((call) => String(call[0]).includes("same key"))).toBe(false);

    await user.click(screen.getByRole("button", { name: /Orders/ }));
    const card = screen.getByRole("listitem", { name: `Order R-${OVERRIDE}77` });
    for (const data of [`R-${OVERRIDE}77`, `Table ${OVERRIDE}3`, named]) {
      expect(within(card).getByText(data).tagName).toBe("BDI");
    }
    expect(card).toHaveTextContent(`Table ${OVERRIDE}3 · 1 line`);
    errors.mockRestore();
  });
});
