import { Armchair } from "lucide-react";
import { Badge } from "../../components/ui/Badge";
import { mergeClassNames } from "../../lib/merge-class-names";
import type { PosBootstrap, PosOrder } from "./pos-commands";

export interface TablesViewProps {
  bootstrap: PosBootstrap | null;
  onOccupied: (order: PosOrder) => void;
  onFree: (tableId: string) => void;
}

export function TablesView({ bootstrap, onOccupied, onFree }: TablesViewProps) {
  const tables = bootstrap?.tables ?? [];
  const orders = bootstrap?.orders ?? [];
  return (
    <section aria-label="Tables" className="flex flex-col gap-4">
      <header className="flex items-end gap-3">
        <div className="mr-auto">
          <p className="text-xs font-semibold tracking-wide uppercase opacity-70">Dining room</p>
          <h2 className="text-xl font-semibold">Choose a table</h2>
        </div>
        {bootstrap !== null && <Badge variant="outline">{tables.length} tables</Badge>}
      </header>
      <ul className="grid grid-cols-2 gap-3 md:grid-cols-3">
        {tables.map((table) => {
          const order = orders.find((candidate) => candidate.table?.id === table.id);
          return (
            <li key={table.id}>
              <button
                type="button"
                onClick={() => (order ? onOccupied(order) : onFree(table.id))}
                className={mergeClassNames(
                  "flex min-h-28 w-full flex-col gap-2 rounded-xl border-2 p-4 text-left shadow-xs transition active:scale-[0.98]",
                  order
                    ? "border-[#d97824] bg-[#fff7ed] text-[#142b38]"
                    : "border-transparent bg-white dark:bg-white/5",
                )}
              >
                <span className="flex items-center justify-between gap-2">
                  <Armchair className="size-6 opacity-70" aria-hidden="true" />
                  {order ? (
                    <Badge variant="warning">
                      <bdi>{order.orderNumber}</bdi>
                    </Badge>
                  ) : (
                    <Badge variant="success">Available</Badge>
                  )}
                </span>
                <span className="text-lg font-semibold">
                  <bdi>{table.name}</bdi>
                </span>
                <span className="text-sm opacity-70">
                  {table.area === undefined ? "Main area" : <bdi>{table.area}</bdi>} · {table.capacity} seats
                </span>
              </button>
            </li>
          );
        })}
      </ul>
    </section>
  );
}
