import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBackend } from "../../test/fixtures";
import type { ProductionOrder } from "../pos/pos-commands";
import { ProductionBoard } from "./ProductionBoard";
import { PRODUCTION_POLL_MS, ticketLabel } from "./production-board-state";

const ID_1 = "0d9f3a52-6f1e-4c41-9a0c-1b2c3d4e5f60";
const ID_2 = "7c1e2b44-1a2b-4c3d-8e9f-a0b1c2d3e4f5";

function order(id: string, status: string, changes: Partial<ProductionOrder> = {}): ProductionOrder {
  return {
    id,
    orderNumber: `R-${id.slice(0, 4)}`,
    orderType: "DINE_IN",
    status,
    customerName: undefined,
    notes: undefined,
    sentAt: undefined,
    table: { code: "T4" },
    items: [{ id: `${id}-1`, itemName: "Jollof rice", quantity: "2.000", notes: undefined }],
    ...changes,
  };
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (value: unknown) => void;
}

// Every load stays open until the test answers it, so overlaps can be seen.
function controlledBackend() {
  const loads: Pending[] = [];
  const updates: Array<Pending & { args: Record<string, unknown> }> = [];
  const backend = installFakeBackend({
    load_production_orders: () => new Promise((resolve, reject) => loads.push({ resolve, reject })),
    update_production_status: (args) => new Promise((resolve, reject) => updates.push({ resolve, reject, args })),
  });
  return { backend, loads, updates };
}

async function flush() {
  await act(async () => {});
}

async function tick(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
}

function column(name: string) {
  return within(screen.getByRole("region", { name }));
}

describe("ProductionBoard", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("loads at once, then silently every ten seconds, and skips a poll while a load is still out", async () => {
    const { backend, loads } = controlledBackend();
    render(<ProductionBoard outlet="RESTAURANT" />);
    await tick(0);
    expect(loads).toHaveLength(1);
    expect(backend.calls[0]).toEqual({
      command: "load_production_orders",
      args: { apiBaseUrl: expect.any(String), outlet: "RESTAURANT" },
    });
    expect(screen.getByRole("status")).toHaveTextContent("Loading production orders…");

    // A hung cloud: the first answer never comes, and no poll piles on top.
    await tick(PRODUCTION_POLL_MS * 3);
    expect(loads).toHaveLength(1);

    await act(async () => loads[0]!.resolve([order(ID_1, "SENT")]));
    expect(column("New").getByRole("article", { name: "Order R-0d9f" })).toHaveTextContent("#R-0d9f");

    await tick(PRODUCTION_POLL_MS);
    expect(loads).toHaveLength(2);
    // Silent: the columns stay on screen while it runs.
    expect(screen.queryByRole("status")).not.toBeInTheDocument();
    await act(async () => loads[1]!.resolve([order(ID_1, "PREPARING")]));
    expect(column("Preparing").getByRole("article", { name: "Order R-0d9f" })).toHaveTextContent("#R-0d9f");
    expect(column("New").getByText("No new orders")).toBeInTheDocument();
  });

  it("keeps the last list under the error when a poll fails, and recovers on the next", async () => {
    const { loads } = controlledBackend();
    render(<ProductionBoard outlet="BAR" />);
    await tick(0);
    await act(async () => loads[0]!.resolve([order(ID_1, "READY"), order(ID_2, "SERVED"), order("x", "COMPLETED")]));
    expect(column("Ready").getAllByRole("article")).toHaveLength(1);

    await tick(PRODUCTION_POLL_MS);
    await act(async () => loads[1]!.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "The cloud cannot be reached." }));
    expect(screen.getByRole("alert")).toHaveTextContent("Orders could not be loaded. Check the connection and retry.");
    expect(column("Ready").getByRole("article", { name: "Order R-0d9f" })).toHaveTextContent("#R-0d9f");

    await tick(PRODUCTION_POLL_MS);
    await act(async () => loads[2]!.resolve([]));
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(column("Ready").getByText("No ready orders")).toBeInTheDocument();
  });

  it("disables only the ticket being updated and reloads after it, also after a failure", async () => {
    const { loads, updates } = controlledBackend();
    render(<ProductionBoard outlet="RESTAURANT" />);
    await tick(0);
    await act(async () => loads[0]!.resolve([order(ID_1, "SENT"), order(ID_2, "READY")]));

    fireEvent.click(screen.getByRole("button", { name: "Start preparing" }));
    await flush();
    expect(updates.map((update) => update.args.status)).toEqual(["PREPARING"]);
    expect(screen.getByRole("button", { name: "Start preparing" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "Mark served" })).toBeEnabled();
    fireEvent.click(screen.getByRole("button", { name: "Start preparing" }));
    expect(updates).toHaveLength(1);

    await act(async () => updates[0]!.resolve(order(ID_1, "PREPARING")));
    expect(loads).toHaveLength(2);
    await act(async () => loads[1]!.resolve([order(ID_1, "PREPARING"), order(ID_2, "READY")]));
    expect(column("Preparing").getByRole("button", { name: "Mark ready" })).toBeEnabled();

    fireEvent.click(screen.getByRole("button", { name: "Mark served" }));
    await flush();
    const late = "The status change was not confirmed: check the ticket before moving it again.";
    await act(async () => updates[1]!.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: late }));
    // The command's own words, and the board read again shows where the ticket really is.
    expect(screen.getByRole("alert")).toHaveTextContent(late);
    expect(loads).toHaveLength(3);
    await act(async () => loads[2]!.resolve([order(ID_1, "PREPARING")]));
    expect(column("Ready").getByText("No ready orders")).toBeInTheDocument();
    expect(screen.getByRole("alert")).toHaveTextContent(late);
    expect(updates[1]!.args).toMatchObject({ outlet: "RESTAURANT", orderId: ID_2, status: "SERVED" });
  });

  it("lets a second ticket move while the first update hangs, the mark following the newest", async () => {
    const { loads, updates } = controlledBackend();
    render(<ProductionBoard outlet="RESTAURANT" />);
    await tick(0);
    await act(async () => loads[0]!.resolve([order(ID_1, "SENT"), order(ID_2, "READY")]));

    fireEvent.click(screen.getByRole("button", { name: "Start preparing" }));
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Mark served" }));
    await flush();
    expect(updates.map((update) => update.args.orderId)).toEqual([ID_1, ID_2]);
    // One mark for the board: it moved to the second ticket.
    expect(screen.getByRole("button", { name: "Start preparing" })).toBeEnabled();
    expect(screen.getByRole("button", { name: "Mark served" })).toBeDisabled();

    // The first update ending does not take the second ticket's mark away.
    await act(async () => updates[0]!.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "x" }));
    expect(screen.getByRole("button", { name: "Mark served" })).toBeDisabled();
    await act(async () => updates[1]!.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "x" }));
    // An unanswered update frees its ticket once the board has been read again.
    for (const reload of loads.slice(1)) await act(async () => reload.resolve([order(ID_1, "SENT"), order(ID_2, "READY")]));
    expect(screen.getByRole("button", { name: "Mark served" })).toBeEnabled();
  });

  it("shows the reply check's own message for a list it cannot read", async () => {
    const { loads } = controlledBackend();
    render(<ProductionBoard outlet="RESTAURANT" />);
    await tick(0);
    await act(async () => loads[0]!.resolve([{ ...order(ID_1, "SENT"), orderNumber: 12 }]));
    // The validator's own text, which names the member it could not read.
    const alert = screen.getByRole("alert");
    expect(alert).toHaveTextContent("orderNumber");
    expect(alert).toHaveTextContent("expected string");
  });
});

describe("ProductionBoard says only what it knows", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  async function boardWith(first: (pending: Pending) => void) {
    const controlled = controlledBackend();
    render(<ProductionBoard outlet="RESTAURANT" />);
    await tick(0);
    await act(async () => first(controlled.loads[0]!));
    return controlled;
  }

  it("shows a reload that fails after a successful update instead of clearing it", async () => {
    const { loads, updates } = await boardWith((load) => load.resolve([order(ID_1, "SENT")]));
    fireEvent.click(screen.getByRole("button", { name: "Start preparing" }));
    await flush();
    await act(async () => updates[0]!.resolve(order(ID_1, "PREPARING")));
    await act(async () => loads[1]!.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "The cloud cannot be reached." }));
    expect(screen.getByRole("alert")).toHaveTextContent("Orders could not be loaded. Check the connection and retry.");
  });

  it("shows its own sentence when the cloud refuses the move", async () => {
    const { updates } = await boardWith((load) => load.resolve([order(ID_1, "SENT")]));
    fireEvent.click(screen.getByRole("button", { name: "Start preparing" }));
    await flush();
    await act(async () => updates[0]!.reject({ code: "POS_ORDER_STATUS_INVALID", message: "The order is already being prepared." }));
    expect(screen.getByRole("alert")).toHaveTextContent("The order status could not be updated.");
  });

  it("shows no empty columns over a first load that failed", async () => {
    await boardWith((load) => load.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "The cloud cannot be reached." }));
    expect(screen.getByRole("alert")).toHaveTextContent("Orders could not be loaded. Check the connection and retry.");
    expect(screen.queryByText(/^No .* orders$/)).toBeNull();
  });

  it.each([
    ["2.000", "2×"],
    [2, "2×"],
    ["0.5", "0.5×"],
  ])("shows the quantity %j as %s", async (quantity, shown) => {
    await boardWith((load) => load.resolve([order(ID_1, "SENT", { items: [{ id: "l", itemName: "Chapman", quantity: quantity as string, notes: undefined }] })]));
    expect(screen.getByRole("article")).toHaveTextContent(`${shown} Chapman`);
  });

  it.each(["0x10", "abc", "NaN", "1e999", " 2", ""])("refuses the whole list for a quantity of %j, in one short sentence", async (quantity) => {
    await boardWith((load) => load.resolve([order(ID_1, "SENT", { items: [{ id: "l", itemName: "Chapman", quantity, notes: undefined }] })]));
    expect(screen.getByRole("alert")).toHaveTextContent(
      /^The reply from the desktop service could not be used: at \[0\]\.items\[0\]\.quantity, expected a decimal number\.$/,
    );
    expect(screen.queryByRole("article")).toBeNull();
  });

  it("sets the cloud's names apart from the ticket's own words", async () => {
    const override = "\u202e";
    await boardWith((load) =>
      load.resolve([
        order(ID_1, "SENT", {
          orderNumber: `R-${override}9`,
          table: { code: `${override}T4` },
          notes: `${override}no salt`,
          items: [{ id: "l", itemName: `${override}gpj.exe`, quantity: "2", notes: undefined }],
        }),
      ]),
    );
    const ticket = screen.getByRole("article");
    for (const data of [`R-${override}9`, `${override}T4`, `${override}no salt`, `${override}gpj.exe`]) {
      expect(within(ticket).getByText(data).tagName).toBe("BDI");
    }
    expect(ticket).toHaveTextContent(`Table ${override}T4`);
  });
});

describe("ticketLabel", () => {
  it.each([
    [{ table: { code: "T4" } }, "Table T4"],
    [{ table: { code: "" }, stay: { room: { number: "204" } } }, "Room 204"],
    [{ table: null, customerName: "Ngozi" }, "Ngozi"],
    [{ table: null }, "dine in"],
    [{ table: null, orderType: "ROOM_SERVICE" }, "room service"],
  ])("%o reads %s", (changes, expected) => {
    expect(ticketLabel(order(ID_1, "SENT", changes as Partial<ProductionOrder>))).toBe(expected);
  });
});
