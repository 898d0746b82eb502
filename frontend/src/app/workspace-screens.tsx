import {
  Archive,
  Boxes,
  ChefHat,
  ClipboardCheck,
  ConciergeBell,
  GlassWater,
  HandCoins,
  LayoutDashboard,
  MessageSquare,
  UtensilsCrossed,
  type LucideIcon,
} from "lucide-react";
import type { ReactNode } from "react";
import { StaffMessagesScreen } from "../features/messages/StaffMessagesScreen";
import { OperationalAreaScreen } from "../features/operations/OperationalAreaScreen";
import type { OperationalArea } from "../features/operations/operations-schemas";
import { OverviewDashboard } from "../features/overview/OverviewDashboard";
import { OwnerHouseScreen } from "../features/owner-house/OwnerHouseScreen";
import { PosWorkspace } from "../features/pos/PosWorkspace";
import { ProductionBoard } from "../features/production/ProductionBoard";
import type { DesktopSession } from "../lib/session-commands";
import type { CloudHealth, DesktopStatus } from "../lib/status-commands";
import { hasPermission, type WorkspaceScreen } from "../lib/workspace-access";

export interface WorkspaceNavigationEntry {
  label: string;
  icon: LucideIcon;
}

export const WORKSPACE_NAVIGATION: Readonly<Record<WorkspaceScreen, WorkspaceNavigationEntry>> = {
  OVERVIEW: { label: "Overview", icon: LayoutDashboard },
  RESTAURANT: { label: "Restaurant", icon: UtensilsCrossed },
  KITCHEN: { label: "Kitchen orders", icon: ChefHat },
  FRONT_DESK: { label: "Front desk", icon: ConciergeBell },
  INVENTORY: { label: "Inventory", icon: Boxes },
  ATTENDANCE: { label: "Attendance", icon: ClipboardCheck },
  ASSETS: { label: "Assets", icon: Archive },
  BAR: { label: "Bar", icon: GlassWater },
  BAR_ORDERS: { label: "Bar orders", icon: GlassWater },
  MESSAGES: { label: "Messages", icon: MessageSquare },
  OWNER_HOUSE: { label: "Owner/MD", icon: HandCoins },
};

/** Everything the shell can hand to a screen; each screen takes what it declares. */
export interface WorkspaceScreenContext {
  screen: WorkspaceScreen;
  session: DesktopSession;
  status: DesktopStatus | null;
  health: CloudHealth | null;
  checkingCloud: boolean;
  onCheckCloud: () => void;
  onStatusRefresh: () => void;
  onNavigate: (screen: WorkspaceScreen) => void;
}

/**
 * Builds a screen's element from the context. It should only create the
 * element: work done here runs outside the screen's error boundary.
 */
export type WorkspaceScreenRenderer = (context: WorkspaceScreenContext) => ReactNode;

export type WorkspaceScreenRegistry = Partial<Record<WorkspaceScreen, WorkspaceScreenRenderer>>;

// What a point-of-sale screen may do beyond taking orders.
function posPermissions(session: DesktopSession) {
  return {
    canComplete: session.permissions.includes("pos.complete_order"),
    canVoid: session.permissions.includes("pos.void_order"),
    canManageOwnerHouse: session.permissions.includes("finance.owner_house.manage"),
    currentUserId: session.user.id,
  };
}

/**
 * The work screens this build carries. A screen that is allowed for the user
 * but not registered here is left out of the navigation.
 */
/** One operational area screen; the key remounts it, so each visit loads afresh. */
function areaScreen(area: OperationalArea): WorkspaceScreenRenderer {
  return ({ session }) => (
    <OperationalAreaScreen
      key={area}
      area={area}
      currency={session.property.currency}
      currentUserId={session.user.id}
      permissions={session.permissions}
      propertyName={session.property.name}
    />
  );
}

export const BUILT_WORKSPACE_SCREENS: WorkspaceScreenRegistry = {
  OVERVIEW: (context) => (
    <OverviewDashboard
      checkingCloud={context.checkingCloud}
      health={context.health}
      onCheckCloud={context.onCheckCloud}
      onNavigate={context.onNavigate}
      onStatusRefresh={context.onStatusRefresh}
      session={context.session}
      status={context.status}
    />
  ),
  MESSAGES: (context) => <StaffMessagesScreen session={context.session} />,
  OWNER_HOUSE: (context) => <OwnerHouseScreen canManage={hasPermission(context.session, "finance.owner_house.manage")} canReverse={hasPermission(context.session, "finance.reverse")} currentUserId={context.session.user.id} />,
  FRONT_DESK: areaScreen("FRONT_DESK"),
  INVENTORY: areaScreen("INVENTORY"),
  ATTENDANCE: areaScreen("ATTENDANCE"),
  ASSETS: areaScreen("ASSETS"),
  RESTAURANT: (context) => (
    <PosWorkspace outlet="RESTAURANT" {...posPermissions(context.session)} onOutboxChanged={context.onStatusRefresh} />
  ),
  BAR: (context) => <PosWorkspace outlet="BAR" {...posPermissions(context.session)} onOutboxChanged={context.onStatusRefresh} />,
  KITCHEN: () => <ProductionBoard outlet="RESTAURANT" />,
  BAR_ORDERS: () => <ProductionBoard outlet="BAR" />,
};
