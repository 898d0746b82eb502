import { Printer, RefreshCw, Trash2 } from "lucide-react";
import { useEffect, useRef } from "react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import { mergeClassNames } from "../../lib/merge-class-names";
import { toNumber } from "./cart";
import { localDateInputValue } from "./order-day";
import type { PosOrder } from "./pos-commands";
import { moneyText, numberText, statusTitle } from "./pos-format";

export interface OrdersViewProps {
  day: string;
  history: PosOrder[];
  loading: boolean;
  error: string | null;
  currency: string;
  canComplete: boolean;
  canVoid: boolean;
  voidTarget: PosOrder | null;
  voidReason: string;
  voiding: boolean;
  voidError: string | null;
  onDay: (day: string) => void;
  onReload: () => void;
  onReprint: (order: PosOrder, kind: "INVOICE" | "PAYMENT") => void;
  onTakePayment: (order: PosOrder) => void;
  onOpenVoid: (order: PosOrder) => void;
  onVoidReason: (reason: string) => void;
  onCancelVoid: () => void;
  onConfirmVoid: () => void;
}

function orderPlace(order: PosOrder): string {
  return order.table?.name ?? order.customerName ?? order.orderType.replaceAll("_", " ");
}

export function OrdersView(props: OrdersViewProps) {
  const { history, loading, error } = props;
  return (
    <section aria-label="Orders" className="flex flex-col gap-4">
      <header className="flex flex-wrap items-end gap-3">
        <div className="mr-auto">
          <p className="text-xs font-semibold tracking-wide uppercase opacity-70">Daily orders</p>
          <h2 className="text-xl font-semibold">Orders and reprints</h2>
        </div>
        <label className="flex flex-col gap-1 text-xs font-medium">
          Date
          <Input
            type="date"
            className="h-11 w-44 bg-white dark:bg-white/5"
            max={localDateInputValue()}
            value={props.day}
            onChange={(event) => props.onDay(event.target.value)}
          />
        </label>
        <Button variant="outline" size="icon" className="size-11" aria-label="Reload orders" disabled={loading} onClick={props.onReload}>
          <RefreshCw className={mergeClassNames(loading && "animate-spin")} aria-hidden="true" />
        </Button>
      </header>
      {error !== null ? (
        <div role="alert" className="rounded-lg border border-[#a62c24]/25 bg-[#fff0ef] px-4 py-3 text-[#a62c24]">
          <p className="font-semibold">Orders could not be loaded</p>
          <p className="text-sm">{error}</p>
        </div>
      ) : loading ? (
        <p className="rounded-lg border border-dashed p-6 text-center text-sm opacity-75">Loading orders…</p>
      ) : history.length === 0 ? (
        <p className="rounded-lg border border-dashed p-6 text-center text-sm opacity-75">No orders were posted on this date.</p>
      ) : (
        <ul className="flex flex-col gap-3">
          {history.map((order) => (
            <OrderCard key={order.id} {...props} order={order} />
          ))}
        </ul>
      )}
    </section>
  );
}

interface OrderCardProps extends OrdersViewProps {
  order: PosOrder;
}

function OrderCard({ order, currency, canComplete, canVoid, voidTarget, voidReason, voiding, voidError, ...actions }: OrderCardProps) {
  const voidOpen = voidTarget?.id === order.id;
  const closed = order.status === "COMPLETED" || order.status === "VOIDED";
  return (
    <li aria-label={`Order ${order.orderNumber}`} className="rounded-xl border border-black/10 bg-white p-4 shadow-xs dark:border-white/10 dark:bg-white/5">
      <div className="flex items-start gap-3">
        <div className="mr-auto min-w-0">
          <p className="flex items-center gap-2 text-base font-semibold">
            <bdi>{order.orderNumber}</bdi>
            <Badge variant="outline">
              <bdi>{statusTitle(order.status)}</bdi>
            </Badge>
          </p>
          <p className="text-sm opacity-70">
            <bdi>{orderPlace(order)}</bdi> · {order.items.length} line{order.items.length === 1 ? "" : "s"}
          </p>
        </div>
        <p className="text-base font-semibold">
          <bdi>{moneyText(currency, toNumber(order.total))}</bdi>
        </p>
      </div>
      <div className="mt-3 flex flex-wrap items-center gap-2 border-t border-black/10 pt-3 dark:border-white/10">
        {order.items.slice(0, 4).map((item, index) => (
          <span key={index} className="rounded-full bg-black/5 px-2.5 py-1 text-xs dark:bg-white/10">
            {numberText(toNumber(item.quantity))}× <bdi>{item.itemName}</bdi>
          </span>
        ))}
        <span className="ml-auto flex flex-wrap gap-2">
          <Button variant="outline" className="h-10" onClick={() => actions.onReprint(order, "INVOICE")}>
            <Printer aria-hidden="true" />
            Invoice
          </Button>
          {order.status === "COMPLETED" && (
            <Button variant="outline" className="h-10" onClick={() => actions.onReprint(order, "PAYMENT")}>
              <Printer aria-hidden="true" />
              Receipt
            </Button>
          )}
          {canComplete && order.status === "SERVED" && (
            <Button className="h-10" onClick={() => actions.onTakePayment(order)}>
              Take payment
            </Button>
          )}
          {canVoid && !closed && (
            <Button variant="destructive" className="h-10" onClick={() => actions.onOpenVoid(order)}>
              <Trash2 aria-hidden="true" />
              Void
            </Button>
          )}
        </span>
      </div>
      {voidOpen && (
        <VoidForm
          reason={voidReason}
          voiding={voiding}
          error={voidError}
          onReason={actions.onVoidReason}
          onCancel={actions.onCancelVoid}
          onConfirm={actions.onConfirmVoid}
        />
      )}
    </li>
  );
}

interface VoidFormProps {
  reason: string;
  voiding: boolean;
  error: string | null;
  onReason: (reason: string) => void;
  onCancel: () => void;
  onConfirm: () => void;
}

function VoidForm({ reason, voiding, error, onReason, onCancel, onConfirm }: VoidFormProps) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  return (
    <div className="mt-3 flex flex-col gap-2 rounded-lg border border-[#a62c24]/25 bg-[#fff7f6] p-3 text-[#142b38] dark:bg-white/5 dark:text-inherit">
      <label className="flex flex-col gap-1 text-sm font-medium">
        Reason for void
        <Input
          ref={field}
          className="h-11 bg-white dark:bg-transparent"
          maxLength={500}
          placeholder="Describe the mistake"
          value={reason}
          onChange={(event) => onReason(event.target.value)}
        />
      </label>
      {error !== null && (
        <p role="alert" className="text-sm font-medium text-[#a62c24]">
          {error}
        </p>
      )}
      <div className="flex justify-end gap-2">
        <Button variant="outline" className="h-11" disabled={voiding} onClick={onCancel}>
          Cancel
        </Button>
        <Button variant="destructive" className="h-11" disabled={voiding || reason.trim().length < 4} onClick={onConfirm}>
          {voiding ? "Voiding…" : "Void order"}
        </Button>
      </div>
    </div>
  );
}
