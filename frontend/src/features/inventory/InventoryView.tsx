import {
  AreaKpiTile,
  AreaStatusBadge,
  RegisterTable,
  TableCell,
  matchesSearch,
} from "../operations/area-shared";
import type { InventoryData } from "../operations/operations-schemas";

export function InventoryView({ data, search }: { data: InventoryData; search: string }) {
  const { products, stores, balances, lowStock } = data.bootstrap;
  const numberFormat = new Intl.NumberFormat();
  const rows = balances.filter((balance) =>
    matchesSearch(`${balance.product.name} ${balance.product.sku} ${balance.store.name}`, search),
  );
  return (
    <div className="flex flex-col gap-4">
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <AreaKpiTile label="Products" value={products.length} />
        <AreaKpiTile label="Stores" value={stores.length} />
        <AreaKpiTile label="Low stock" value={lowStock} />
      </div>
      <RegisterTable
        label="Stock balances"
        headings={["Product", "SKU", "Store", "On hand", "State"]}
        rowCount={rows.length}
        emptyText="No stock balances match."
      >
        {rows.map((balance, index) => {
          const unit = balance.product.unitOfMeasure;
          const symbol = unit.symbol !== undefined && unit.symbol !== null && unit.symbol !== "" ? unit.symbol : unit.name;
          return (
            <tr key={balance.id ?? `${balance.store.id}-${balance.product.id}-${index}`}>
              <TableCell className="font-medium">{balance.product.name}</TableCell>
              <TableCell className="font-mono text-xs">{balance.product.sku}</TableCell>
              <TableCell>{balance.store.name}</TableCell>
              <TableCell className="tabular-nums">
                {numberFormat.format(balance.quantity)} <bdi>{symbol}</bdi>
              </TableCell>
              <TableCell>
                <AreaStatusBadge value={balance.quantity <= balance.product.reorderLevel ? "LOW" : "AVAILABLE"} />
              </TableCell>
            </tr>
          );
        })}
      </RegisterTable>
    </div>
  );
}
