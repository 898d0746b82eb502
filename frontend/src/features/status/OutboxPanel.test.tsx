import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { API_BASE_URL } from "../../lib/api-base-url";
import { deferred, installFakeBackend, operation } from "../../test/fixtures";
import { OutboxPanel } from "./OutboxPanel";

const CONFIRMATION = "Discard this local change and keep the cloud version? This cannot be undone.";

const PENDING = operation("op-1", "PENDING", {
  operationType: "POS_ORDER_CREATE",
  aggregateType: "POS_ORDER",
  aggregateId: "DESKTOP-ORDER-7",
});
const SYNCING = operation("op-2", "SYNCING", { operationType: "INVENTORY_MOVEMENT" });
const CONFLICT = operation("op-3", "CONFLICT", { operationType: "RESERVATION_CREATE" });

/** Mounts the panel and lets its first outbox read land. */
async function renderPanel() {
  const onChanged = vi.fn();
  const view = render(<OutboxPanel onChanged={onChanged} />);
  await act(async () => {});
  return { onChanged, view, user: userEvent.setup({ delay: null }) };
}

function row(aggregateId: string): HTMLElement {
  return screen.getByText(aggregateId).closest("li")!;
}

function panelButtons(): HTMLElement[] {
  return within(screen.getByRole("region", { name: "Pending and conflicted work" })).getAllByRole("button");
}

describe("OutboxPanel", () => {
  it("renders nothing for an empty outbox", async () => {
    const backend = installFakeBackend({ get_desktop_outbox: () => [] });
    const { view } = await renderPanel();
    expect(view.container).toBeEmptyDOMElement();
    expect(backend.calls).toEqual([{ command: "get_desktop_outbox", args: {} }]);
  });

  it.each([
    ["a command error", () => Promise.reject({ code: "DESKTOP_LOCAL_ERROR", message: "A pending operation is invalid." })],
    ["a reply that fails its schema", () => [{ ...PENDING, status: "DONE" }]],
  ])("stays hidden and silent after %s", async (_what, handler) => {
    installFakeBackend({ get_desktop_outbox: handler });
    const { view } = await renderPanel();
    expect(view.container).toBeEmptyDOMElement();
  });

  it("lists each operation with its label, id, status badge and error code", async () => {
    installFakeBackend({ get_desktop_outbox: () => [PENDING, SYNCING, CONFLICT] });
    await renderPanel();

    expect(screen.getByText("Local commands remain here until the cloud accepts them.")).toBeInTheDocument();
    const shown = [PENDING, SYNCING, CONFLICT].map((op) => {
      const item = row(op.aggregateId);
      const badge = item.querySelector("[data-slot='badge']")!;
      return [
        item.querySelector("p")!.textContent,
        badge.textContent,
        badge.getAttribute("data-variant"),
        item.querySelector("code")?.textContent ?? null,
        within(item).queryAllByRole("button").map((button) => button.textContent),
      ];
    });
    expect(shown).toEqual([
      ["pos order create", "pending", "outline", null, []],
      ["inventory movement", "syncing", "outline", null, []],
      ["reservation create", "conflict", "warning", "ROOM_NOT_AVAILABLE", ["Retry mine", "Keep cloud"]],
    ]);
    // Each word is capitalised on screen.
    expect(row(PENDING.aggregateId).querySelector("p")).toHaveClass("capitalize");
  });

  it.each([
    [1, [], "1 change queued by another user waits for its author to sign in.", []],
    [3, [PENDING], "3 changes queued by other users wait for their authors to sign in.", ["Retry pending"]],
  ])("tells of %i change(s) of other users as waiting for their author, with no action on them", async (count, own, line, buttons) => {
    installFakeBackend({ get_desktop_outbox: () => own });
    render(<OutboxPanel onChanged={vi.fn()} awaitingOtherUsers={count} />);
    await act(async () => {});
    expect(screen.getByText(line)).toBeInTheDocument();
    expect(screen.queryAllByRole("listitem")).toHaveLength(own.length);
    expect(within(screen.getByRole("region", { name: "Pending and conflicted work" })).queryAllByRole("button").map((b) => b.textContent)).toEqual(buttons);
  });

  it("offers no conflict actions while only pending work waits", async () => {
    installFakeBackend({ get_desktop_outbox: () => [PENDING] });
    await renderPanel();
    expect(panelButtons().map((button) => button.textContent)).toEqual(["Retry pending"]);
  });

  it("Retry pending replays the outbox, shows the answer and refreshes the status", async () => {
    const reply = deferred<unknown>();
    const backend = installFakeBackend({
      get_desktop_outbox: () => [PENDING, CONFLICT],
      sync_desktop_outbox: () => reply.promise,
    });
    const { onChanged, user } = await renderPanel();

    await user.click(screen.getByRole("button", { name: "Retry pending" }));
    expect(backend.calls.at(-1)).toEqual({ command: "sync_desktop_outbox", args: { apiBaseUrl: API_BASE_URL } });
    for (const button of panelButtons()) expect(button).toBeDisabled();
    expect(onChanged).not.toHaveBeenCalled();

    await act(async () => reply.resolve([CONFLICT]));
    expect(screen.queryByText(PENDING.aggregateId)).not.toBeInTheDocument();
    expect(row(CONFLICT.aggregateId)).toBeInTheDocument();
    for (const button of panelButtons()) expect(button).toBeEnabled();
    expect(onChanged).toHaveBeenCalledTimes(1);
  });

  it("reads the list again when a sync run elsewhere changed the outbox", async () => {
    let outbox = [PENDING];
    installFakeBackend({ get_desktop_outbox: () => outbox });
    const view = render(<OutboxPanel onChanged={vi.fn()} revision="1|0|0|" />);
    await act(async () => {});
    expect(row(PENDING.aggregateId)).toBeInTheDocument();

    // The root's sync sent the order; the status it read next says so.
    outbox = [];
    view.rerender(<OutboxPanel onChanged={vi.fn()} revision="0|0|0|2026-12-17T23:53:37.918Z" />);
    await act(async () => {});
    expect(view.container).toBeEmptyDOMElement();
  });

  it("never shows a list older than the one it asked for last", async () => {
    const first = deferred<unknown>();
    const reads = [first.promise, Promise.resolve([])];
    installFakeBackend({ get_desktop_outbox: () => reads.shift() });
    const view = render(<OutboxPanel onChanged={vi.fn()} revision="1|0|0|" />);
    view.rerender(<OutboxPanel onChanged={vi.fn()} revision="0|0|0|2026-12-17T23:53:37.918Z" />);
    await act(async () => {});
    // The read taken before the order was sent answers last.
    await act(async () => first.resolve([PENDING]));
    expect(view.container).toBeEmptyDOMElement();
  });

  it("Retry mine puts the change back and sends it at once", async () => {
    const backend = installFakeBackend({
      get_desktop_outbox: () => [PENDING, CONFLICT],
      retry_desktop_operation: () => [PENDING, { ...CONFLICT, status: "PENDING", lastErrorCode: null }],
      sync_desktop_outbox: () => [],
    });
    const { onChanged, user, view } = await renderPanel();

    await user.click(within(row(CONFLICT.aggregateId)).getByRole("button", { name: "Retry mine" }));
    await waitFor(() => expect(view.container).toBeEmptyDOMElement());
    expect(backend.calls.slice(1)).toEqual([
      { command: "retry_desktop_operation", args: { operationId: "op-3" } },
      { command: "sync_desktop_outbox", args: { apiBaseUrl: API_BASE_URL } },
    ]);
    expect(onChanged).toHaveBeenCalledTimes(1);
  });

  it("Keep cloud asks first and does nothing when cancelled", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    const backend = installFakeBackend({ get_desktop_outbox: () => [CONFLICT] });
    const { onChanged, user } = await renderPanel();

    await user.click(screen.getByRole("button", { name: "Keep cloud" }));
    expect(confirm).toHaveBeenCalledExactlyOnceWith(CONFIRMATION);
    expect(backend.commandsCalled()).toEqual(["get_desktop_outbox"]);
    expect(onChanged).not.toHaveBeenCalled();
    expect(panelButtons().every((button) => !(button as HTMLButtonElement).disabled)).toBe(true);
  });

  it("Keep cloud, confirmed, discards the change; the panel goes when the last row does", async () => {
    vi.spyOn(window, "confirm").mockReturnValue(true);
    const reply = deferred<unknown>();
    const backend = installFakeBackend({
      get_desktop_outbox: () => [CONFLICT],
      discard_desktop_operation: () => reply.promise,
    });
    const { onChanged, user, view } = await renderPanel();

    await user.click(screen.getByRole("button", { name: "Keep cloud" }));
    expect(backend.calls.at(-1)).toEqual({ command: "discard_desktop_operation", args: { operationId: "op-3" } });
    for (const button of panelButtons()) expect(button).toBeDisabled();

    await act(async () => reply.resolve([]));
    expect(view.container).toBeEmptyDOMElement();
    expect(onChanged).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["Retry pending", { sync_desktop_outbox: () => Promise.reject({ code: "DESKTOP_LOCAL_ERROR", message: "The pending operations could not be read." }) }],
    ["Retry mine", { retry_desktop_operation: () => Promise.reject({ code: "DESKTOP_LOCAL_ERROR", message: "The retry could not begin." }) }],
    ["Retry mine", { retry_desktop_operation: () => [CONFLICT], sync_desktop_outbox: () => [{ attempts: "many" }] }],
    ["Keep cloud", { discard_desktop_operation: () => Promise.reject({ code: "DESKTOP_LOCAL_ERROR", message: "Only a conflicted local change can be discarded." }) }],
  ])("a failed %s keeps the list, shows nothing and frees the buttons", async (action, handlers) => {
    vi.spyOn(window, "confirm").mockReturnValue(true);
    installFakeBackend({ get_desktop_outbox: () => [PENDING, CONFLICT], ...handlers });
    const { onChanged, user } = await renderPanel();

    await user.click(screen.getByRole("button", { name: action }));
    // The click left the panel busy; it is free again once the action has ended.
    await waitFor(() => {
      for (const button of panelButtons()) expect(button).toBeEnabled();
    });
    expect(row(PENDING.aggregateId)).toBeInTheDocument();
    expect(row(CONFLICT.aggregateId)).toBeInTheDocument();
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(onChanged).not.toHaveBeenCalled();
  });
});
