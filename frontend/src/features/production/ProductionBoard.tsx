import { ChefHat, CircleCheck, Clock3, LoaderCircle, RefreshCw } from "lucide-react";
import type { ReactNode } from "react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { isolated } from "../../components/ui/isolated";
import { readDecimal } from "../../lib/decimal-text";
import { mergeClassNames } from "../../lib/merge-class-names";
import { plainDecimalText, type PosOutlet, type ProductionOrder } from "../pos/pos-commands";
import { PRODUCTION_COLUMNS, ticketLabelParts, useProductionBoard } from "./production-board-state";

export interface ProductionBoardProps {
  outlet: PosOutlet;
}

const COLUMN_ICONS = {
  SENT: <Clock3 className="size-5 text-warning" aria-hidden="true" />,
  PREPARING: <ChefHat className="size-5" aria-hidden="true" />,
  READY: <CircleCheck className="size-5 text-success" aria-hidden="true" />,
} as const;

const ADVANCE_LABELS = { SENT: "Start preparing", PREPARING: "Mark ready", READY: "Mark served" } as const;

/** The quantity as a number: "2.50" shows 2.5 (the reply's check let only decimals through). */
function quantityText(quantity: string): string {
  const value = readDecimal(quantity);
  return value === null ? quantity : plainDecimalText(value);
}

/** The ticket's second line (ticketLabel), the cloud's part of it set apart. */
function ticketLine(order: ProductionOrder): ReactNode {
  const [words, data] = ticketLabelParts(order);
  return (
    <>
      {words}
      {data !== null && <bdi>{data}</bdi>}
    </>
  );
}

export function ProductionBoard({ outlet }: ProductionBoardProps) {
  const board = useProductionBoard(outlet);
  const place = outlet === "RESTAURANT" ? "Kitchen" : "Bar";

  return (
    <section aria-label={`${place} orders`} className="flex flex-col gap-4">
      <header className="flex flex-wrap items-center justify-between gap-4 rounded-lg border bg-card p-5 text-card-foreground">
        <div>
          <p className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{place} · Live production</p>
          <h2 className="text-2xl font-semibold">{place} orders</h2>
          <p className="text-sm text-muted-foreground">New tickets refresh automatically every 10 seconds.</p>
        </div>
        <Button variant="outline" className="h-11 px-4" disabled={board.loading} onClick={board.reload}>
          <RefreshCw className={mergeClassNames(board.loading && "animate-spin")} aria-hidden="true" />
          Refresh
        </Button>
      </header>

      {board.error !== null && (
        <div role="alert" className="rounded-md border border-destructive/25 bg-destructive/10 px-4 py-3 text-sm font-medium text-destructive">
          {board.error}
        </div>
      )}

      {board.loading ? (
        <div role="status" className="flex min-h-60 items-center justify-center gap-3 rounded-lg border bg-card text-muted-foreground">
          <LoaderCircle className="size-5 animate-spin" aria-hidden="true" />
          Loading production orders…
        </div>
      ) : !board.loaded ? null : (
        <div className="grid gap-4 lg:grid-cols-3">
          {PRODUCTION_COLUMNS.map((column) => {
            const tickets = board.orders.filter((order) => order.status === column.status);
            return (
              <section key={column.status} aria-label={column.label} className="flex min-w-0 flex-col gap-3 rounded-lg border bg-muted/40 p-3">
                <h3 className="flex items-center gap-2 px-1 text-base font-semibold">
                  {COLUMN_ICONS[column.status]}
                  {column.label}
                  <Badge variant="outline" className="ml-auto">
                    {tickets.length}
                  </Badge>
                </h3>
                {tickets.length === 0 ? (
                  <p className="rounded-md border border-dashed p-6 text-center text-sm text-muted-foreground">
                    No {column.label.toLowerCase()} orders
                  </p>
                ) : (
                  tickets.map((order) => (
                    <Ticket
                      key={order.id}
                      order={order}
                      label={ADVANCE_LABELS[column.status]}
                      ready={column.status === "READY"}
                      updating={board.updatingId === order.id}
                      onAdvance={() => board.advance(order)}
                    />
                  ))
                )}
              </section>
            );
          })}
        </div>
      )}
    </section>
  );
}

interface TicketProps {
  order: ProductionOrder;
  label: string;
  ready: boolean;
  updating: boolean;
  onAdvance: () => void;
}

function Ticket({ order, label, ready, updating, onAdvance }: TicketProps) {
  const lines = order.items.length;
  return (
    <article aria-label={`Order ${order.orderNumber}`} className="flex min-w-0 flex-col gap-3 rounded-lg border bg-card p-4 text-card-foreground shadow-xs wrap-anywhere">
      <div className="flex items-start justify-between gap-2">
        <div className="min-w-0">
          <p className="text-lg font-semibold">
            #<bdi>{order.orderNumber}</bdi>
          </p>
          <p className="text-sm text-muted-foreground">{ticketLine(order)}</p>
        </div>
        <Badge variant="outline">
          {lines} item{lines === 1 ? "" : "s"}
        </Badge>
      </div>
      <ul className="flex flex-col gap-1.5">
        {order.items.map((item) => (
          <li key={item.id} className="text-base">
            <span className="font-bold">{quantityText(item.quantity)}×</span> <bdi>{item.itemName}</bdi>
            {item.notes && (
              <p className="text-xs text-muted-foreground">
                <bdi>{item.notes}</bdi>
              </p>
            )}
          </li>
        ))}
      </ul>
      {order.notes && (
        <p className="rounded-md border border-warning/25 bg-warning/10 px-3 py-2 text-sm text-warning">{isolated`Note: ${order.notes}`}</p>
      )}
      <Button variant={ready ? "outline" : "default"} className="h-12 w-full text-base" disabled={updating} onClick={onAdvance}>
        {updating && <LoaderCircle className="animate-spin" aria-hidden="true" />}
        {label}
      </Button>
    </article>
  );
}
