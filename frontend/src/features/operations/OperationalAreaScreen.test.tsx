import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { cloudRequestTicket, reportCloudAnswered, reportCloudUnreachable } from "../../lib/cloud-state";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { deferred } from "../../test/fixtures";
import { loadOperationalSnapshot, submitOperationalMutation, type AreaSnapshot } from "./operations-commands";
import type { AreaDataMap, OperationalArea } from "./operations-schemas";
import { OperationalAreaScreen } from "./OperationalAreaScreen";
import { QuickOperationForm } from "./QuickOperationForm";
import { allowSlowForms } from "./test-fixtures";

allowSlowForms();

vi.mock("./operations-commands", () => ({ loadOperationalSnapshot: vi.fn(), submitOperationalMutation: vi.fn() }));

const department = (name: string) => ({ id: `d-${name}`, name });
const product = (id: string, name: string, reorderLevel: number) => ({ id, name, sku: `SKU-${id}`, reorderLevel, unitOfMeasure: { symbol: null, name: "bottles" } });

const INVENTORY: AreaDataMap["INVENTORY"] = {
  bootstrap: {
    products: [product("p1", "Tonic water", 10), product("p2", "Rice", 5)],
    stores: [
      { id: "s1", name: "Main bar", code: "BAR" },
      { id: "s2", name: "Kitchen store", code: "KIT" },
    ],
    balances: [
      { quantity: 10, updatedAt: "2026-12-17", store: { id: "s1", name: "Main bar" }, product: product("p1", "Tonic water", 10) },
      { quantity: 40, updatedAt: "2026-12-17", store: { id: "s2", name: "Kitchen store" }, product: product("p2", "Rice", 5) },
    ],
    movements: [],
    lowStock: 1,
  },
};

const employee = (id: string, firstName: string, dept?: string) => ({
  id,
  employeeNumber: `E-${id}`,
  firstName,
  lastName: "Mensah",
  jobTitle: "Clerk",
  employmentStatus: "ACTIVE",
  ...(dept === undefined ? {} : { department: department(dept) }),
});

const ATTENDANCE: AreaDataMap["ATTENDANCE"] = {
  bootstrap: {
    employees: [
      { ...employee("e1", "Ama"), department: department("Front office") },
      { ...employee("e2", "Kofi"), department: department("Kitchen") },
    ],
    attendance: [
      { id: "a1", workDate: "2026-12-17", status: "PRESENT", clockInAt: "2026-12-17T07:58:00.000Z", employee: employee("e1", "Ama") },
      { id: "a2", workDate: "2026-12-17", status: "LATE", clockInAt: null, employee: employee("e9", "Yaw") },
    ],
    shifts: [],
    assignments: [],
    departments: [],
  },
};

const ASSETS: AreaDataMap["ASSETS"] = {
  assets: {
    items: [
      { id: "x1", assetNumber: "AST-1", name: "Vacuum", assetType: "EQUIPMENT", category: "RETAIN", status: "ACTIVE", condition: "GOOD", location: "Store", movementStatus: "IN", department: department("Housekeeping") },
    ],
    total: 1,
    page: 1,
    pageSize: 50,
  },
  summary: { totalAssets: 12, categories: { RETAIN: { registered: 9, availableCodes: 0 }, DISMISS: { registered: 3, availableCodes: 0 } } },
  departments: [],
};

const snapshot = <A extends OperationalArea>(data: AreaDataMap[A], source: "CLOUD" | "CACHE" = "CLOUD"): AreaSnapshot<A> => ({ data, source, cachedAt: "2026-12-17 09:00:00" });

function renderArea(area: OperationalArea, permissions: string[]) {
  render(<OperationalAreaScreen area={area} currency="GHS" currentUserId="u1" permissions={permissions} propertyName="Harbour View" />);
}

beforeEach(() => {
  vi.resetAllMocks();
});

describe("OperationalAreaScreen frame", () => {
  it("shows a failed first load with the command's code and retries from the refresh button", async () => {
    const user = userEvent.setup();
    vi.mocked(loadOperationalSnapshot)
      .mockRejectedValueOnce(new DesktopAuthError("DESKTOP_OPERATIONAL_CACHE_EMPTY", "Connect once to prepare this workspace for offline use."))
      .mockResolvedValueOnce(snapshot(ASSETS, "CACHE"));
    renderArea("ASSETS", ["assets.view"]);
    expect(screen.getByText("Loading assets…")).toBeInTheDocument();
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "DESKTOP_OPERATIONAL_CACHE_EMPTY: Connect once to prepare this workspace for offline use.",
    );
    expect(screen.getByText("Unavailable")).toBeInTheDocument();
    expect(screen.queryByRole("table")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Refresh" }));
    expect(await screen.findByText("Offline snapshot")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("heading", { level: 1, name: "Property asset register" })).toBeInTheDocument();
  });

  it("keeps the live rows and badge when a reload fails, adding the error", async () => {
    const user = userEvent.setup();
    vi.mocked(loadOperationalSnapshot)
      .mockResolvedValueOnce(snapshot(INVENTORY))
      .mockRejectedValueOnce(new Error("INVENTORY data is incompatible. bootstrap.lowStock: Invalid input"));
    renderArea("INVENTORY", ["inventory.view"]);
    expect(await screen.findByText("Live data")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Refresh" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("INVENTORY data is incompatible. bootstrap.lowStock: Invalid input");
    expect(screen.getByText("Live data")).toBeInTheDocument();
    expect(screen.getByRole("cell", { name: "Tonic water" })).toBeInTheDocument();
  });
});

describe("the source badge follows the shared cloud state", () => {
  it("turns Live data offline as soon as another command finds the cloud unreachable, and back once one is answered", async () => {
    vi.mocked(loadOperationalSnapshot).mockResolvedValue(snapshot(INVENTORY));
    renderArea("INVENTORY", ["inventory.view"]);
    expect(await screen.findByText("Live data")).toBeInTheDocument();

    act(() => reportCloudUnreachable(cloudRequestTicket(), 4));
    expect(screen.getByText("Offline snapshot")).toBeInTheDocument();
    expect(screen.queryByText("Live data")).toBeNull();

    act(() => reportCloudAnswered(cloudRequestTicket(), 30));
    expect(screen.getByText("Live data")).toBeInTheDocument();
  });

  it("keeps a saved copy marked offline while the cloud answers again", async () => {
    vi.mocked(loadOperationalSnapshot).mockResolvedValue(snapshot(INVENTORY, "CACHE"));
    renderArea("INVENTORY", ["inventory.view"]);
    expect(await screen.findByText("Offline snapshot")).toBeInTheDocument();
    act(() => reportCloudAnswered(cloudRequestTicket(), 30));
    expect(screen.getByText("Offline snapshot")).toBeInTheDocument();
  });
});

describe("registers", () => {
  it("marks stock at its reorder level as low and searches by store while the tiles count everything", async () => {
    const user = userEvent.setup();
    vi.mocked(loadOperationalSnapshot).mockResolvedValue(snapshot(INVENTORY));
    renderArea("INVENTORY", ["inventory.view"]);
    const table = await screen.findByRole("table", { name: "Stock balances" });
    const tonic = within(table).getByRole("cell", { name: "Tonic water" }).closest("tr") as HTMLElement;
    expect(within(tonic).getByText("Low")).toBeInTheDocument();
    expect(tonic).toHaveTextContent("10 bottles");
    await user.type(screen.getByRole("searchbox", { name: "Search inventory" }), "kitchen");
    expect(within(table).queryByText("Tonic water")).toBeNull();
    expect(within(table).getByText("Rice")).toBeInTheDocument();
    expect(screen.getByText("Products").nextSibling).toHaveTextContent("2");
  });

  it("takes a missing department from the employee list, else Unassigned, and shows no form without the right", async () => {
    vi.mocked(loadOperationalSnapshot).mockResolvedValue(snapshot(ATTENDANCE));
    renderArea("ATTENDANCE", ["staff.view"]);
    const table = await screen.findByRole("table", { name: "Attendance records" });
    const rows = within(table).getAllByRole("row").slice(1);
    expect(rows[0]).toHaveTextContent("Front office");
    expect(rows[1]).toHaveTextContent("Unassigned");
    expect(rows[1]).toHaveTextContent("—");
    expect(screen.queryByRole("form", { name: "Quick operation" })).toBeNull();
    expect(screen.getByText("Present records").nextSibling).toHaveTextContent("1");
  });

  it("shows 0 for an absent asset category", async () => {
    vi.mocked(loadOperationalSnapshot).mockResolvedValue(snapshot(ASSETS));
    renderArea("ASSETS", ["assets.view"]);
    await screen.findByRole("table", { name: "Asset register" });
    expect(screen.getByText("Repair").nextSibling).toHaveTextContent("0");
    expect(screen.getByText("Dismiss").nextSibling).toHaveTextContent("3");
  });
});

describe("quick operations", () => {
  it("records a stock movement only with a store, a product and a positive quantity, then reloads when synced", async () => {
    const user = userEvent.setup();
    vi.mocked(loadOperationalSnapshot).mockResolvedValue(snapshot(INVENTORY));
    vi.mocked(submitOperationalMutation).mockResolvedValue({ operationId: "op", state: "SYNCED", data: {}, message: "Saved to the cloud." });
    renderArea("INVENTORY", ["inventory.view", "inventory.issue"]);
    const form = await screen.findByRole("form", { name: "Quick operation" });
    const save = within(form).getByRole("button", { name: "Save operation" });
    await user.selectOptions(within(form).getByLabelText("Store"), "s1");
    await user.selectOptions(within(form).getByLabelText("Product"), "p1");
    const quantity = within(form).getByLabelText("Quantity");
    await user.clear(quantity);
    expect(save).toBeDisabled();
    await user.type(quantity, "0");
    expect(save).toBeDisabled();
    await user.clear(quantity);
    await user.type(quantity, "0.5");
    await user.selectOptions(within(form).getByLabelText("Movement"), "ADJUSTMENT_OUT");
    await user.click(save);
    const mutation = vi.mocked(submitOperationalMutation).mock.calls[0]?.[1];
    expect(mutation).toMatchObject({
      kind: "INVENTORY_MOVEMENT",
      aggregateId: "s1-p1",
      payload: { storeId: "s1", productId: "p1", movementType: "ADJUSTMENT_OUT", quantity: 0.5, unitCost: 0, referenceType: "DESKTOP_OPERATION" },
    });
    expect(String(mutation?.payload.referenceId)).toMatch(/^DESKTOP-\d+$/);
    expect(await screen.findByText("Saved to the cloud.")).toBeInTheDocument();
    await waitFor(() => expect(loadOperationalSnapshot).toHaveBeenCalledTimes(2));
  });

  // Each press of "Save operation", with the answer it gets: a state (SYNCED,
  // QUEUED, CONFLICT) settles the entry and the next press is a new one with
  // the time of that press; a failure without a state (its outcome unknown)
  // keeps it, and the unchanged form sends it again as it went.
  const answers = {
    QUEUED: { operationId: "op", state: "QUEUED" as const, data: null, message: "Saved locally and waiting to sync." },
    CONFLICT: { operationId: "op", state: "CONFLICT" as const, data: null, message: "Stock is short." },
    SYNCED: { operationId: "op", state: "SYNCED" as const, data: {}, message: "Saved to the cloud." },
  };
  it.each([
    ["INVENTORY", ["inventory.view", "inventory.issue"]],
    ["ATTENDANCE", ["staff.view", "attendance.manage"]],
    ["ASSETS", ["assets.view", "assets.manage"]],
  ] as const)("%s: a definite answer starts a new entry; only an unknown outcome sends the same one again", async (area, permissions) => {
    const user = userEvent.setup();
    const lost = new DesktopAuthError("DESKTOP_COMMAND_FAILED", "The desktop command could not be completed.");
    vi.mocked(submitOperationalMutation)
      .mockResolvedValueOnce(answers.QUEUED)
      .mockResolvedValueOnce(answers.CONFLICT)
      .mockResolvedValueOnce(answers.SYNCED)
      .mockRejectedValueOnce(lost)
      .mockRejectedValueOnce(lost)
      .mockResolvedValueOnce(answers.QUEUED);
    let clock = Date.UTC(2026, 11, 17, 8, 0);
    const data = area === "INVENTORY" ? INVENTORY : area === "ATTENDANCE" ? ATTENDANCE : ASSETS;
    render(<QuickOperationForm area={area} data={data as AreaDataMap["INVENTORY"]} permissions={[...permissions]} onSaved={vi.fn()} now={() => new Date(clock)} />);
    const form = screen.getByRole("form", { name: "Quick operation" });
    if (area === "INVENTORY") {
      await user.selectOptions(within(form).getByLabelText("Store"), "s1");
      await user.selectOptions(within(form).getByLabelText("Product"), "p1");
    } else if (area === "ATTENDANCE") {
      await user.selectOptions(within(form).getByLabelText("Employee"), "e1");
    }
    for (let count = 1; count <= 6; count++) {
      // A queued or synced check-out empties the code field; the clerk scans it again.
      const code = area === "ASSETS" ? (within(form).getByLabelText("Asset QR code") as HTMLInputElement) : null;
      if (code !== null && code.value === "") await user.type(code, "QR-12345");
      clock += 60_000;
      await user.click(within(form).getByRole("button", { name: "Save operation" }));
      await waitFor(() => expect(submitOperationalMutation).toHaveBeenCalledTimes(count));
      await within(form).findByRole("button", { name: "Save operation" });
    }

    const sent = vi.mocked(submitOperationalMutation).mock.calls.map(([, mutation]) => mutation);
    const references = sent.map((mutation) => mutation.payload.clientReference);
    for (const reference of references) expect(reference).toMatch(/^[0-9a-f-]{36}$/);
    // QUEUED, CONFLICT and SYNCED each settle their entry: four different entries.
    expect(new Set(references.slice(0, 4)).size).toBe(4);
    // The fourth failed without a state: pressed again unchanged, it goes as it went.
    expect(sent[4]).toEqual(sent[3]);
    // The fifth failed too and the sixth is still the same entry.
    expect(sent[5]).toEqual(sent[3]);
    if (area === "ATTENDANCE") {
      // Each new entry carries the time of its own press.
      const clockIns = sent.map((mutation) => mutation.payload.clockInAt);
      expect(new Set(clockIns.slice(0, 4)).size).toBe(4);
    }
    if (area === "INVENTORY") {
      const ids = sent.map((mutation) => mutation.payload.referenceId);
      expect(new Set(ids.slice(0, 4)).size).toBe(4);
    }
  });

  it("a changed form after an unknown outcome is a new entry", async () => {
    const user = userEvent.setup();
    vi.mocked(loadOperationalSnapshot).mockResolvedValue(snapshot(INVENTORY));
    vi.mocked(submitOperationalMutation)
      .mockRejectedValueOnce(new DesktopAuthError("DESKTOP_COMMAND_FAILED", "The desktop command could not be completed."))
      .mockResolvedValueOnce(answers.QUEUED);
    renderArea("INVENTORY", ["inventory.view", "inventory.issue"]);
    const form = await screen.findByRole("form", { name: "Quick operation" });
    await user.selectOptions(within(form).getByLabelText("Store"), "s1");
    await user.selectOptions(within(form).getByLabelText("Product"), "p1");
    const save = within(form).getByRole("button", { name: "Save operation" });
    await user.click(save);
    await waitFor(() => expect(save).toBeEnabled());
    await user.clear(within(form).getByLabelText("Quantity"));
    await user.type(within(form).getByLabelText("Quantity"), "2");
    await user.click(save);
    await waitFor(() => expect(submitOperationalMutation).toHaveBeenCalledTimes(2));
    const [first, changed] = vi.mocked(submitOperationalMutation).mock.calls.map(([, mutation]) => mutation.payload);
    expect(changed?.clientReference).not.toBe(first?.clientReference);
    expect(changed?.quantity).toBe(2);
  });

  it("shows a refusal under the form without a notice, and a failed call with its code", async () => {
    const user = userEvent.setup();
    vi.mocked(loadOperationalSnapshot).mockResolvedValue(snapshot(ASSETS));
    vi.mocked(submitOperationalMutation)
      .mockResolvedValueOnce({ operationId: "op", state: "CONFLICT", data: null, message: "Asset is already checked out." })
      .mockRejectedValueOnce(new DesktopAuthError("DESKTOP_PERMISSION_DENIED", "This account cannot perform that operation."));
    renderArea("ASSETS", ["assets.view", "assets.manage"]);
    const form = await screen.findByRole("form", { name: "Quick operation" });
    await user.type(within(form).getByLabelText("Asset QR code"), "QR-12345");
    await user.click(within(form).getByRole("button", { name: "Save operation" }));
    expect(await within(form).findByRole("alert")).toHaveTextContent("Asset is already checked out.");
    expect(within(form).getByLabelText("Asset QR code")).toHaveValue("QR-12345");
    await user.click(within(form).getByRole("button", { name: "Save operation" }));
    expect(await within(form).findByText("DESKTOP_PERMISSION_DENIED: This account cannot perform that operation.")).toBeInTheDocument();
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("needs an asset code of 8 characters, not blanks, and empties it after a queued check-out", async () => {
    const user = userEvent.setup();
    vi.mocked(loadOperationalSnapshot).mockResolvedValue(snapshot(ASSETS));
    vi.mocked(submitOperationalMutation).mockResolvedValue({ operationId: "op", state: "QUEUED", data: null, message: "Saved locally and waiting to sync." });
    renderArea("ASSETS", ["assets.view", "assets.manage"]);
    const form = await screen.findByRole("form", { name: "Quick operation" });
    const code = within(form).getByLabelText("Asset QR code");
    const save = within(form).getByRole("button", { name: "Save operation" });
    await user.type(code, "        ");
    expect(save).toBeDisabled();
    await user.clear(code);
    await user.type(code, "QR-1234");
    expect(save).toBeDisabled();
    await user.type(code, "5 ");
    await user.click(save);
    expect(vi.mocked(submitOperationalMutation).mock.calls[0]?.[1]).toEqual({
      kind: "ASSET_CHECK_OUT",
      aggregateId: "QR-12345",
      payload: { qrCode: "QR-12345", purpose: "REPAIR", clientReference: expect.stringMatching(/^[0-9a-f-]{36}$/) },
    });
    expect(await screen.findByRole("status")).toHaveTextContent("Saved locally and waiting to sync.");
    expect(code).toHaveValue("");
    expect(loadOperationalSnapshot).toHaveBeenCalledTimes(1);
  });
});

describe("attendance quick operation", () => {
  const saved = deferred();

  it.each([
    ["ABSENT", false],
    ["LATE", true],
  ])("records %s with the UTC day, a clock-in only when present or late", async (status, clockedIn) => {
    const user = userEvent.setup();
    vi.mocked(submitOperationalMutation).mockResolvedValue({ operationId: "op", state: "QUEUED", data: null, message: "Saved locally and waiting to sync." });
    // Half past midnight in a zone an hour ahead of UTC is still the 16th in UTC.
    const moment = new Date("2026-12-16T23:30:00.000Z");
    render(<QuickOperationForm area="ATTENDANCE" data={ATTENDANCE} permissions={["attendance.manage"]} onSaved={saved.resolve} now={() => moment} />);
    await user.selectOptions(screen.getByLabelText("Employee"), "e2");
    await user.selectOptions(screen.getByLabelText("Status"), status);
    await user.click(screen.getByRole("button", { name: "Save operation" }));
    expect(vi.mocked(submitOperationalMutation).mock.calls[0]?.[1]).toEqual({
      kind: "ATTENDANCE_RECORD",
      aggregateId: "e2-2026-12-16",
      payload: {
        employeeId: "e2",
        workDate: "2026-12-16",
        status,
        ...(clockedIn ? { clockInAt: "2026-12-16T23:30:00.000Z" } : {}),
        clientReference: expect.stringMatching(/^[0-9a-f-]{36}$/),
      },
    });
  });
});
