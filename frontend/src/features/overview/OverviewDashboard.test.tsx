import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { SESSION, STATUS, deferred, health } from "../../test/fixtures";
import { loadOperationalSnapshot } from "../operations/operations-commands";
import type { AreaDataMap } from "../operations/operations-schemas";
import { allowSlowForms, frontDeskData, reservation, room, stay } from "../operations/test-fixtures";
import { dashboardFigures, greetingForHour, type DashboardSections } from "./dashboard-figures";
import { loadPosBootstrap } from "../pos/pos-commands";
import { withoutIsolates } from "../../lib/bidi";
import { OverviewDashboard } from "./OverviewDashboard";
import { PARTIAL_DASHBOARD_NOTICE } from "./overview-state";

allowSlowForms();

vi.mock("../operations/operations-commands", () => ({ loadOperationalSnapshot: vi.fn() }));
vi.mock("../pos/pos-commands", () => ({ loadPosBootstrap: vi.fn() }));

const ATTENDANCE: AreaDataMap["ATTENDANCE"] = {
  bootstrap: { employees: [], attendance: [], shifts: [], assignments: [], departments: [] },
};

function renderOverview(permissions: string[], roles: string[] = ["FRONT_OFFICE_MANAGER"], firstName = "Ama") {
  const props = {
    checkingCloud: false,
    health: health("AVAILABLE"),
    onCheckCloud: vi.fn(),
    onNavigate: vi.fn(),
    onStatusRefresh: vi.fn(),
    session: { ...SESSION, permissions, roles, user: { ...SESSION.user, firstName } },
    status: STATUS,
  };
  const view = render(<OverviewDashboard {...props} />);
  return { ...props, ...view };
}

beforeEach(() => {
  vi.resetAllMocks();
});

/** A figure card's value and detail, found by its label. */
function metric(label: string): string[] {
  const strip = within(screen.getByRole("region", { name: "Today at a glance" }));
  const card = strip.getByText(label).parentElement!;
  return [...card.querySelectorAll("p")].slice(1).map((p) => p.textContent ?? "");
}

describe("OverviewDashboard sections", () => {
  it("finishes loading for a user with no section, every figure not available rather than 0", async () => {
    renderOverview(["finance.view"], ["STAKEHOLDER"]);
    await waitFor(() => expect(screen.queryByRole("status", { name: "Loading hotel overview" })).toBeNull());
    expect(loadOperationalSnapshot).not.toHaveBeenCalled();
    expect(loadPosBootstrap).not.toHaveBeenCalled();
    expect(screen.getByText("No data loaded")).toBeInTheDocument();
    expect(screen.queryByText("Loading data")).toBeNull();
    expect(screen.queryByText(PARTIAL_DASHBOARD_NOTICE)).toBeNull();
    expect(metric("Occupancy")).toEqual(["—", "Not available"]);
    expect(metric("Arrivals")).toEqual(["—", "Not available"]);
    expect(metric("Departures")).toEqual(["—", "Not available"]);
    expect(metric("Rooms ready")).toEqual(["—", "Not available"]);
    const rooms = within(screen.getByRole("region", { name: "Room position" }));
    expect(rooms.getAllByText("—")).toHaveLength(10);
    expect(screen.getByText("Arrivals and departures are not available")).toBeInTheDocument();
    expect(screen.queryByText("No front desk queue for today")).toBeNull();
    const attention = within(screen.getByRole("region", { name: "Needs attention" }));
    expect(attention.getAllByText("—")).toHaveLength(3);
    expect(screen.queryByText(/^0 active orders$/)).toBeNull();
  });

  it("shows a housekeeper the rooms and nothing false about the stays or reservations they may not read", async () => {
    // A housekeeper's snapshot holds the rooms only: no stays, though five rooms are occupied.
    const rooms = ["OCCUPIED", "OCCUPIED", "OCCUPIED", "OCCUPIED", "OCCUPIED", "AVAILABLE", "DIRTY"].map((status, i) =>
      room(`r${i}`, String(101 + i), { currentStatus: status }),
    );
    vi.mocked(loadOperationalSnapshot).mockResolvedValue({ data: frontDeskData({ rooms }), source: "CLOUD", cachedAt: "" } as never);
    renderOverview(["rooms.view"], ["HOUSEKEEPING"]);
    expect(await screen.findByText("Live cloud data")).toBeInTheDocument();
    expect(metric("Occupancy")).toEqual(["—", "Not available"]);
    expect(metric("Arrivals")).toEqual(["—", "Not available"]);
    expect(metric("Rooms ready")).toEqual(["1", "7 rooms in the property snapshot"]);
    const position = within(screen.getByRole("region", { name: "Room position" }));
    const row = (label: string) => position.getByText(label).closest("li")!.textContent;
    expect(row("Occupied")).toBe("Occupied——");
    expect(row("Ready")).toBe("Ready114%");
    expect(row("Needs service")).toBe("Needs service114%");
    const attention = within(screen.getByRole("region", { name: "Needs attention" }));
    expect(attention.getByText("Rooms needing service").parentElement).toHaveTextContent("1");
  });

  it("starts every permitted section at once", async () => {
    const frontDesk = deferred();
    const attendance = deferred();
    const restaurant = deferred();
    vi.mocked(loadOperationalSnapshot).mockImplementation(((_api: string, area: string) =>
      area === "FRONT_DESK" ? frontDesk.promise : attendance.promise) as typeof loadOperationalSnapshot);
    vi.mocked(loadPosBootstrap).mockReturnValue(restaurant.promise as ReturnType<typeof loadPosBootstrap>);
    renderOverview(["rooms.view", "staff.view", "pos.view"], ["RESTAURANT_WAITER"]);
    await waitFor(() => expect(loadOperationalSnapshot).toHaveBeenCalledTimes(2));
    expect(vi.mocked(loadOperationalSnapshot).mock.calls.map((call) => call[1])).toEqual(["FRONT_DESK", "ATTENDANCE"]);
    // A waiter may open the restaurant but not the bar.
    expect(vi.mocked(loadPosBootstrap).mock.calls.map((call) => call[1])).toEqual(["RESTAURANT"]);
    expect(screen.getByRole("status", { name: "Loading hotel overview" })).toBeInTheDocument();
  });

  it.each([
    ["a command error when nothing loaded", ["inventory.view"], new DesktopAuthError("DESKTOP_OPERATIONAL_CACHE_EMPTY", "Connect once."), "Dashboard data could not be loaded."],
    ["a data mismatch when nothing loaded", ["inventory.view"], new Error("INVENTORY data is incompatible. bootstrap.lowStock: Invalid input"), "INVENTORY data is incompatible. bootstrap.lowStock: Invalid input"],
    ["any failure when another section loaded", ["inventory.view", "staff.view"], new DesktopAuthError("X", "Y"), PARTIAL_DASHBOARD_NOTICE],
  ])("lets a section fail alone: %s", async (_label, permissions, failure, notice) => {
    vi.mocked(loadOperationalSnapshot).mockImplementation((async (_api: string, area: string) => {
      if (area === "INVENTORY") throw failure;
      return { data: ATTENDANCE, source: "CLOUD", cachedAt: "" };
    }) as typeof loadOperationalSnapshot);
    renderOverview(permissions);
    expect(await screen.findByText(notice)).toBeInTheDocument();
    if (permissions.includes("staff.view")) {
      expect(screen.getByRole("region", { name: "Today at a glance" })).toBeInTheDocument();
      expect(screen.getByText("Live cloud data")).toBeInTheDocument();
    }
  });

  it("reads Online and Saved local data when the front desk came from the cache", async () => {
    vi.mocked(loadOperationalSnapshot).mockResolvedValue({ data: frontDeskData(), source: "CACHE", cachedAt: "" } as never);
    renderOverview(["rooms.view"]);
    expect(await screen.findByText("Saved local data")).toBeInTheDocument();
    expect(screen.getByText("Online")).toBeInTheDocument();
    expect(screen.getByText("Current state from the saved snapshot.")).toBeInTheDocument();
  });

  it("shows only the newest run when refreshes overlap", async () => {
    const user = userEvent.setup();
    const first = deferred();
    const second = deferred();
    const third = deferred();
    vi.mocked(loadOperationalSnapshot)
      .mockReturnValueOnce(first.promise as never)
      .mockReturnValueOnce(second.promise as never)
      .mockReturnValueOnce(third.promise as never);
    const props = renderOverview(["rooms.view"]);
    await waitFor(() => expect(loadOperationalSnapshot).toHaveBeenCalledTimes(1));
    first.resolve({ data: frontDeskData(), source: "CLOUD", cachedAt: "" });
    await screen.findByText("Live cloud data");
    await user.click(screen.getByRole("button", { name: "Refresh overview" }));
    // A second refresh cannot start while one runs: the button is busy.
    expect(screen.getByRole("button", { name: "Refreshing…" })).toBeDisabled();
    expect(props.onCheckCloud).toHaveBeenCalledTimes(1);
    second.resolve({ data: frontDeskData({ rooms: [room("r1", "1")] }), source: "CACHE", cachedAt: "" });
    expect(await screen.findByText("Saved local data")).toBeInTheDocument();
    await waitFor(() => expect(props.onStatusRefresh).toHaveBeenCalledTimes(1));
  });
});

describe("OverviewDashboard navigation", () => {
  const WAITER = ["RESTAURANT_WAITER"];
  const BARTENDER = ["BARTENDER"];
  it.each([
    ["Open front desk", ["rooms.view"], undefined, "FRONT_DESK"],
    ["View all", ["rooms.view"], undefined, "FRONT_DESK"],
    ["Open POS", ["pos.view"], WAITER, "RESTAURANT"],
    ["Open POS", ["pos.view"], BARTENDER, "BAR"],
    [/^Restaurant/, ["pos.view"], WAITER, "RESTAURANT"],
    [/^Bar/, ["pos.view"], BARTENDER, "BAR"],
    [/^Bar/, ["pos.view"], WAITER, "disabled"],
    [/^Rooms needing service/, ["rooms.view"], undefined, "FRONT_DESK"],
    [/^Rooms needing service/, ["inventory.view"], undefined, null],
    [/^Low-stock products/, ["inventory.view"], undefined, "INVENTORY"],
    [/^Low-stock products/, ["staff.view"], undefined, null],
    [/^Attendance recorded today/, ["staff.view"], undefined, "ATTENDANCE"],
    [/^Sync conflicts/, ["rooms.view", "inventory.view", "staff.view", "pos.view"], undefined, null],
    ["Open front desk", ["inventory.view"], undefined, null],
  ] as const)("%s with %j and the roles %j leads to %s", async (name, permissions, roles, target) => {
    vi.mocked(loadOperationalSnapshot).mockRejectedValue(new DesktopAuthError("DESKTOP_OPERATIONAL_CACHE_EMPTY", "Connect once."));
    vi.mocked(loadPosBootstrap).mockRejectedValue(new DesktopAuthError("DESKTOP_OPERATIONAL_CACHE_EMPTY", "Connect once."));
    const props = renderOverview([...permissions], roles === undefined ? undefined : [...roles]);
    await waitFor(() => expect(screen.queryByRole("status", { name: "Loading hotel overview" })).toBeNull());
    if (target === null) {
      expect(screen.queryByRole("button", { name })).toBeNull();
      return;
    }
    const button = screen.getByRole("button", { name });
    if (target === "disabled") {
      expect(button).toBeDisabled();
      return;
    }
    await userEvent.setup().click(button);
    expect(props.onNavigate).toHaveBeenCalledExactlyOnceWith(target);
  });
});

describe("OverviewDashboard after it closed", () => {
  it("never starts a load when it closes before its first run", async () => {
    const { unmount } = renderOverview(["rooms.view"]);
    unmount();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(loadOperationalSnapshot).not.toHaveBeenCalled();
  });
});

describe("dashboard figures", () => {
  const sections = (data: AreaDataMap["FRONT_DESK"], attendance?: AreaDataMap["ATTENDANCE"]): DashboardSections => ({
    frontDesk: { data, source: "CLOUD", cachedAt: "" },
    ...(attendance === undefined ? {} : { attendance: { data: attendance, source: "CLOUD", cachedAt: "" } }),
  });

  it("counts a room once for occupancy", () => {
    const rooms = Array.from({ length: 10 }, (_, i) => room(`r${i}`, String(100 + i)));
    const stays = [stay("a", "r0", "100"), stay("b", "r0", "100"), stay("c", "r1", "101")];
    const figures = dashboardFigures(sections(frontDeskData({ rooms, stays })), "Africa/Accra", null, null);
    expect(figures.occupancy).toBe(20);
    expect(figures.inHouse).toHaveLength(3);
  });

  it("takes today in the hotel's zone, with date-only texts as their own day", () => {
    // 20:00 in Los Angeles on the 17th is already the 18th in UTC.
    const now = new Date("2026-12-18T04:00:00.000Z");
    const data = frontDeskData({
      reservations: [
        reservation("late", [["r101", "101"]], { arrivalDate: "2026-12-18T03:00:00.000Z" }),
        reservation("dated", [["r102", "102"]], { arrivalDate: "2026-12-17" }),
        reservation("tomorrow", [], { arrivalDate: "2026-12-18" }),
      ],
    });
    const attendance: AreaDataMap["ATTENDANCE"] = {
      bootstrap: {
        ...ATTENDANCE.bootstrap,
        attendance: [
          { id: "a1", workDate: "2026-12-17", status: "PRESENT", clockInAt: null, employee: { id: "e", employeeNumber: "E", firstName: "A", lastName: "B", jobTitle: "", employmentStatus: "" } },
          { id: "a2", workDate: "2026-12-18", status: "PRESENT", clockInAt: null, employee: { id: "e", employeeNumber: "E", firstName: "A", lastName: "B", jobTitle: "", employmentStatus: "" } },
        ],
      },
    };
    const figures = dashboardFigures(sections(data, attendance), "America/Los_Angeles", null, null, now);
    expect(figures.arrivals.map((r) => r.id)).toEqual(["late", "dated"]);
    expect(figures.attendanceToday).toBe(1);
    expect(withoutIsolates(figures.queue[1]!.meta)).toBe("RES-dated · Room 102");
  });

  it("fills the queue with the first six entries, arrivals first", () => {
    const now = new Date("2026-12-17T12:00:00.000Z");
    const reservations = Array.from({ length: 7 }, (_, i) => reservation(`a${i}`, [], { arrivalDate: "2026-12-17" }));
    const stays = [stay("d1", "r101", "101", { scheduledDeparture: "2026-12-17" }), stay("d2", "r102", "102", { scheduledDeparture: "2026-12-17" })];
    const figures = dashboardFigures(sections(frontDeskData({ reservations, stays })), "UTC", null, null, now);
    expect(figures.queue).toHaveLength(6);
    expect(figures.queue.every((entry) => entry.kind === "Arrival")).toBe(true);
    expect(withoutIsolates(figures.queue[0]!.meta)).toBe("RES-a0 · Room unassigned");
  });

  it.each([
    ["2026-12-17T11:59:00.000Z", "Good morning"],
    ["2026-12-17T12:00:00.000Z", "Good afternoon"],
    ["2026-12-17T17:00:00.000Z", "Good evening"],
  ])("greets at %s in the hotel's zone", (instant, greeting) => {
    expect(greetingForHour("Africa/Accra", new Date(instant))).toBe(greeting);
  });

  it("uses the workstation's zone for a hotel zone it does not know, and says so once", async () => {
    const props = {
      checkingCloud: false,
      health: health("AVAILABLE"),
      onCheckCloud: vi.fn(),
      onNavigate: vi.fn(),
      onStatusRefresh: vi.fn(),
      session: { ...SESSION, permissions: ["rooms.view"], property: { ...SESSION.property, timezone: "WAT" } },
      status: STATUS,
    };
    vi.mocked(loadOperationalSnapshot).mockResolvedValue({ data: frontDeskData(), source: "CLOUD", cachedAt: "" } as never);
    render(<OverviewDashboard {...props} />);
    expect(await screen.findByRole("heading", { level: 1 })).toHaveTextContent(/^Good (morning|afternoon|evening), Ama$/);
    expect(screen.getAllByText(/time zone/)).toHaveLength(1);
    expect(screen.getByText(/time zone/)).toHaveTextContent(
      "The hotel’s time zone “WAT” is unknown to this workstation; days and times here use the workstation’s own.",
    );
    await waitFor(() => expect(metric("Rooms ready")[0]).toBe("2"));
  });

  it("says nothing of the zone when it is known", async () => {
    renderOverview([]);
    await screen.findByRole("heading", { level: 1 });
    expect(screen.queryByText(/time zone/)).toBeNull();
  });

  it("addresses the team when the first name is empty", async () => {
    renderOverview([], undefined, "");
    expect(await screen.findByRole("heading", { level: 1 })).toHaveTextContent(/^Good (morning|afternoon|evening), team$/);
  });
});
