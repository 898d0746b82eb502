import {
  AreaKpiTile,
  AreaStatusBadge,
  RegisterTable,
  TableCell,
  matchesSearch,
} from "../operations/area-shared";
import type { AssetsData } from "../operations/operations-schemas";

export function AssetsView({ data, search }: { data: AssetsData; search: string }) {
  const { items } = data.assets;
  const registered = (category: string) => data.summary.categories[category]?.registered ?? 0;
  const rows = items.filter((asset) =>
    matchesSearch(
      `${asset.assetNumber} ${asset.name} ${asset.assetType} ${asset.location} ${asset.department.name}`,
      search,
    ),
  );
  return (
    <div className="flex flex-col gap-4">
      <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
        <AreaKpiTile label="Registered" value={data.summary.totalAssets} />
        <AreaKpiTile label="Retain" value={registered("RETAIN")} />
        <AreaKpiTile label="Repair" value={registered("REPAIR")} />
        <AreaKpiTile label="Dismiss" value={registered("DISMISS")} />
      </div>
      <RegisterTable
        label="Asset register"
        headings={["Asset", "Type", "Department", "Location", "Condition"]}
        rowCount={rows.length}
        emptyText="No assets match."
      >
        {rows.map((asset) => (
          <tr key={asset.id}>
            <TableCell>
              <p className="font-medium">{asset.name}</p>
              <p className="text-xs text-muted-foreground">{asset.assetNumber}</p>
            </TableCell>
            <TableCell>{asset.assetType}</TableCell>
            <TableCell>{asset.department.name}</TableCell>
            <TableCell>{asset.location}</TableCell>
            <TableCell>
              <AreaStatusBadge value={asset.condition} />
            </TableCell>
          </tr>
        ))}
      </RegisterTable>
    </div>
  );
}
