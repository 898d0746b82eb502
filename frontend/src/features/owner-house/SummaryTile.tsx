import { formatMoney } from "./owner-house-format";

export interface SummaryTileProps {
  currency: string;
  label: string;
  value: number;
}

export function SummaryTile({ currency, label, value }: SummaryTileProps) {
  return (
    <div data-slot="summary-tile" className="rounded-lg border bg-card p-4 text-card-foreground">
      <p className="text-xs text-muted-foreground">{label}</p>
      <p className="mt-1 text-xl font-semibold tabular-nums">{formatMoney(currency, value)}</p>
    </div>
  );
}
