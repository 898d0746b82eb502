import { describe, expect, it } from "vitest";
import { screenDisplayName, visibleScreens, WORKSPACE_SCREENS, type WorkspaceScreen } from "./workspace-access";

const ALL_PERMISSIONS = [
  "pos.view",
  "pos.prepare_order",
  "rooms.view",
  "inventory.view",
  "staff.view",
  "assets.view",
  "communications.view",
  "finance.view",
];

function screensFor(roles: string[], permissions: string[]): WorkspaceScreen[] {
  return visibleScreens({ roles, permissions });
}

describe("visibleScreens", () => {
  it("shows only the overview without permissions", () => {
    expect(screensFor(["MANAGER"], [])).toEqual(["OVERVIEW"]);
  });

  it("shows every screen, in navigation order, to a manager with every permission", () => {
    expect(screensFor(["MANAGER"], ALL_PERMISSIONS)).toEqual([...WORKSPACE_SCREENS]);
  });

  it.each(["rooms.view", "reservations.view", "stays.view"])("%s alone opens the front desk", (permission) => {
    expect(screensFor([], [permission])).toEqual(["OVERVIEW", "FRONT_DESK"]);
  });

  it.each([
    ["inventory.view", "INVENTORY"],
    ["staff.view", "ATTENDANCE"],
    ["assets.view", "ASSETS"],
    ["communications.view", "MESSAGES"],
    ["finance.view", "OWNER_HOUSE"],
  ])("%s opens %s", (permission, screen) => {
    expect(screensFor([], [permission])).toEqual(["OVERVIEW", screen]);
  });

  it.each([
    ["no role, point-of-sale view", [], ["pos.view"], ["RESTAURANT", "BAR"]],
    ["no role, preparation", [], ["pos.prepare_order"], ["KITCHEN", "BAR_ORDERS"]],
    ["BARTENDER", ["BARTENDER"], ["pos.view", "pos.prepare_order"], ["BAR", "BAR_ORDERS"]],
    ["RESTAURANT_WAITER", ["RESTAURANT_WAITER"], ["pos.view", "pos.prepare_order"], ["RESTAURANT"]],
    ["KITCHEN_STAFF", ["KITCHEN_STAFF"], ["pos.view", "pos.prepare_order"], ["KITCHEN"]],
    ["CASHIER", ["CASHIER"], ["pos.view", "pos.prepare_order"], ["RESTAURANT", "BAR"]],
    ["CASHIER, preparation only", ["CASHIER"], ["pos.prepare_order"], []],
    ["STAKEHOLDER", ["STAKEHOLDER"], ALL_PERMISSIONS, []],
    ["STAKEHOLDER among other roles", ["MANAGER", "STAKEHOLDER"], ALL_PERMISSIONS, []],
  ])("outlet screens for %s", (_who, roles, permissions, expected) => {
    const outletScreens = ["RESTAURANT", "KITCHEN", "BAR", "BAR_ORDERS"];
    expect(screensFor(roles, permissions).filter((s) => outletScreens.includes(s))).toEqual(expected);
  });

  it("compares permissions exactly", () => {
    expect(screensFor([], ["POS.VIEW", "finance.view.all", " inventory.view"])).toEqual(["OVERVIEW"]);
  });
});

describe("screenDisplayName", () => {
  it.each([
    ["FRONT_DESK", "front desk"],
    ["KITCHEN", "kitchen"],
    ["OWNER_HOUSE", "owner house"],
    ["BAR_ORDERS", "bar orders"],
  ] as const)("%s is shown as %s", (screen, name) => {
    expect(screenDisplayName(screen)).toBe(name);
  });

  it("does not follow a Turkish locale's dotless i", () => {
    // Under tr-TR the locale-aware lower case of "I" is "ı"; the boundary name must not change.
    expect("KITCHEN".toLocaleLowerCase("tr-TR")).not.toBe("kitchen");
    expect(screenDisplayName("KITCHEN")).toBe("kitchen");
  });
});
