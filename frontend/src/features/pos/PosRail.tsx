import { ChefHat, ClipboardList, LayoutGrid, Signal, SignalZero, Armchair } from "lucide-react";
import type { ReactNode } from "react";
import { mergeClassNames } from "../../lib/merge-class-names";
import type { PosOutlet } from "./pos-commands";
import type { PosView } from "./pos-view";

export interface PosRailProps {
  outlet: PosOutlet;
  view: PosView;
  tableCount: number | undefined;
  orderCount: number | undefined;
  fromCache: boolean;
  onMenu: () => void;
  onTables: () => void;
  onOrders: () => void;
}

export function PosRail({ outlet, view, tableCount, orderCount, fromCache, onMenu, onTables, onOrders }: PosRailProps) {
  return (
    <aside className="flex flex-col gap-4 border-b border-black/10 bg-white/60 p-3 lg:border-r lg:border-b-0 dark:border-white/10 dark:bg-white/5">
      <div className="hidden items-center gap-2 px-1 pt-1 lg:flex">
        <span className="flex size-9 items-center justify-center rounded-lg bg-[#0b2a3d] text-white">
          <ChefHat className="size-5" aria-hidden="true" />
        </span>
        <div className="leading-tight">
          <p className="text-sm font-semibold">Korvane POS</p>
          <p className="text-xs opacity-70">{outlet === "BAR" ? "Bar" : "Restaurant"}</p>
        </div>
      </div>
      <nav aria-label="POS sections" className="flex gap-2 lg:flex-col">
        <RailButton active={view === "MENU"} icon={<LayoutGrid aria-hidden="true" />} label="Menu" onClick={onMenu} />
        <RailButton active={view === "TABLES"} icon={<Armchair aria-hidden="true" />} label="Tables" count={tableCount} onClick={onTables} />
        <RailButton active={view === "ORDERS"} icon={<ClipboardList aria-hidden="true" />} label="Orders" count={orderCount} onClick={onOrders} />
      </nav>
      <p className="mt-auto hidden items-center gap-2 px-1 text-xs opacity-75 lg:flex">
        {fromCache ? <SignalZero className="size-4" aria-hidden="true" /> : <Signal className="size-4" aria-hidden="true" />}
        {fromCache ? "Offline data" : "Cloud connected"}
      </p>
    </aside>
  );
}

interface RailButtonProps {
  active: boolean;
  icon: ReactNode;
  label: string;
  count?: number;
  onClick: () => void;
}

function RailButton({ active, icon, label, count, onClick }: RailButtonProps) {
  return (
    <button
      type="button"
      aria-current={active ? "page" : undefined}
      onClick={onClick}
      className={mergeClassNames(
        "flex h-12 flex-1 items-center gap-2 rounded-lg px-3 text-sm font-medium transition-colors lg:flex-none [&_svg]:size-5",
        active ? "bg-[#0b2a3d] text-white" : "hover:bg-black/5 dark:hover:bg-white/10",
      )}
    >
      {icon}
      {label}
      {count !== undefined && (
        <span className={mergeClassNames("ml-auto rounded-full px-2 text-xs", active ? "bg-white/20" : "bg-black/8 dark:bg-white/10")}>{count}</span>
      )}
    </button>
  );
}
