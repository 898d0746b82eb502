import type { DesktopSession } from "./session-commands";

/** Keys of the work screens, in navigation order. */
export const WORKSPACE_SCREENS = [
  "OVERVIEW",
  "RESTAURANT",
  "KITCHEN",
  "FRONT_DESK",
  "INVENTORY",
  "ATTENDANCE",
  "ASSETS",
  "BAR",
  "BAR_ORDERS",
  "MESSAGES",
  "OWNER_HOUSE",
] as const;

export type WorkspaceScreen = (typeof WORKSPACE_SCREENS)[number];

export type OutletScreen = "RESTAURANT" | "BAR" | "KITCHEN" | "BAR_ORDERS";

/** Roles that never see a point-of-sale or production screen, whatever they are granted. */
export const WORKSPACE_EXCLUDED_ROLES: Readonly<Record<OutletScreen, readonly string[]>> = {
  RESTAURANT: ["BARTENDER", "KITCHEN_STAFF", "STAKEHOLDER"],
  BAR: ["RESTAURANT_WAITER", "KITCHEN_STAFF", "STAKEHOLDER"],
  KITCHEN: ["RESTAURANT_WAITER", "BARTENDER", "CASHIER", "STAKEHOLDER"],
  BAR_ORDERS: ["RESTAURANT_WAITER", "KITCHEN_STAFF", "CASHIER", "STAKEHOLDER"],
};

export type SessionAccess = Pick<DesktopSession, "roles" | "permissions">;

export function hasPermission(session: SessionAccess, permission: string): boolean {
  return session.permissions.includes(permission);
}

export function canOpenWorkspace(
  session: SessionAccess,
  screen: OutletScreen,
  permission: string,
): boolean {
  const excluded = WORKSPACE_EXCLUDED_ROLES[screen];
  return (
    hasPermission(session, permission) && !session.roles.some((role) => excluded.includes(role))
  );
}

export const canOpenRestaurant = (session: SessionAccess) => canOpenWorkspace(session, "RESTAURANT", "pos.view");
export const canOpenBar = (session: SessionAccess) => canOpenWorkspace(session, "BAR", "pos.view");
export const canOpenKitchen = (session: SessionAccess) => canOpenWorkspace(session, "KITCHEN", "pos.prepare_order");
export const canOpenBarOrders = (session: SessionAccess) => canOpenWorkspace(session, "BAR_ORDERS", "pos.prepare_order");

/** Whether the session may open a work screen. */
export function canShowScreen(session: SessionAccess, screen: WorkspaceScreen): boolean {
  switch (screen) {
    case "OVERVIEW":
      return true;
    case "RESTAURANT":
      return canOpenRestaurant(session);
    case "BAR":
      return canOpenBar(session);
    case "KITCHEN":
      return canOpenKitchen(session);
    case "BAR_ORDERS":
      return canOpenBarOrders(session);
    case "FRONT_DESK":
      return ["rooms.view", "reservations.view", "stays.view"].some((p) =>
        hasPermission(session, p),
      );
    case "INVENTORY":
      return hasPermission(session, "inventory.view");
    case "ATTENDANCE":
      return hasPermission(session, "staff.view");
    case "ASSETS":
      return hasPermission(session, "assets.view");
    case "MESSAGES":
      return hasPermission(session, "communications.view");
    case "OWNER_HOUSE":
      return hasPermission(session, "finance.view");
  }
}

/** The work screens the session may open, in navigation order. */
export function visibleScreens(session: SessionAccess): WorkspaceScreen[] {
  return WORKSPACE_SCREENS.filter((screen) => canShowScreen(session, screen));
}

/** Boundary name of a screen: "FRONT_DESK" gives "front desk" in every locale. */
export function screenDisplayName(screen: WorkspaceScreen): string {
  return screen.replaceAll("_", " ").toLowerCase();
}
