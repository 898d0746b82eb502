import { Minus, Plus, Printer, ShoppingBasket } from "lucide-react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { mergeClassNames } from "../../lib/merge-class-names";
import type { PosPrintableDocument } from "../printing";
import { cartUnits, toNumber, type Cart, type PosMenuItem } from "./cart";
import type { PosBootstrap, PosOrderInput, PosOrderType, PosOutlet } from "./pos-commands";

type PosOrderAction = PosOrderInput["action"];
import { moneyText, numberText, SELECT_CLASSES } from "./pos-format";
import { SettlementPanel, type SettlementPanelProps } from "./SettlementPanel";
import { NO_STAYS, StayOptions, stayLabel } from "./stay-options";

export interface CartColumnProps {
  outlet: PosOutlet;
  bootstrap: PosBootstrap | null;
  cart: Cart;
  currency: string;
  total: number;
  orderType: PosOrderType;
  tableId: string;
  stayId: string;
  saving: boolean;
  printable: PosPrintableDocument | null;
  settlement: Omit<SettlementPanelProps, "bootstrap" | "currency"> | null;
  onOrderType: (type: PosOrderType) => void;
  onTable: (id: string) => void;
  onStay: (id: string) => void;
  onChange: (item: PosMenuItem, delta: number) => void;
  onSubmit: (action: PosOrderAction) => void;
  onPrintLast: () => void;
}

const ORDER_TYPES: { type: PosOrderType; label: string }[] = [
  { type: "DINE_IN", label: "Dine in" },
  { type: "TAKEAWAY", label: "Takeaway" },
  { type: "ROOM_SERVICE", label: "To room" },
];


export function CartColumn(props: CartColumnProps) {
  const { outlet, bootstrap, cart, currency, total, orderType, tableId, stayId, saving, printable } = props;
  const table = bootstrap?.tables.find((entry) => entry.id === tableId);
  const stay = bootstrap?.stays.find((entry) => entry.id === stayId);
  const subtitle =
    orderType === "DINE_IN"
      ? table
        ? <bdi>{table.name}</bdi>
        : "Choose a table"
      : orderType === "ROOM_SERVICE"
        ? stay
          ? stayLabel(stay)
          : "Choose an in-house room"
        : "Takeaway";
  const disabled = saving || cart.length === 0;

  return (
    <aside aria-label="Current order" className="flex min-h-0 flex-col border-t border-black/10 bg-white dark:border-white/10 dark:bg-white/5 lg:border-t-0 lg:border-l">
      <div className="flex flex-col gap-3 border-b border-black/10 p-4 dark:border-white/10">
        <div className="flex items-center gap-2">
          <ShoppingBasket className="size-5" aria-hidden="true" />
          <div className="mr-auto min-w-0">
            <h2 className="text-base font-semibold">Current order</h2>
            <p className="truncate text-xs opacity-70">{subtitle}</p>
          </div>
          <Badge variant="outline">{numberText(cartUnits(cart))}</Badge>
        </div>
        <div role="radiogroup" aria-label="Order type" className="grid grid-cols-3 gap-1 rounded-lg bg-black/5 p-1 dark:bg-white/10">
          {ORDER_TYPES.map((entry) => (
            <button
              key={entry.type}
              type="button"
              role="radio"
              aria-checked={orderType === entry.type}
              onClick={() => props.onOrderType(entry.type)}
              className={mergeClassNames(
                "h-10 rounded-md text-sm font-medium",
                orderType === entry.type ? "bg-[#0b2a3d] text-white shadow-xs" : "hover:bg-black/5 dark:hover:bg-white/10",
              )}
            >
              {entry.label}
            </button>
          ))}
        </div>
        {orderType === "DINE_IN" && (
          <select aria-label="Table" className={SELECT_CLASSES} value={tableId} onChange={(event) => props.onTable(event.target.value)}>
            <option value="">Select table</option>
            {(bootstrap?.tables ?? []).map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.name}
              </option>
            ))}
          </select>
        )}
        {orderType === "ROOM_SERVICE" && (
          <select aria-label="In-house room" className={SELECT_CLASSES} value={stayId} onChange={(event) => props.onStay(event.target.value)}>
            <option value="">Select in-house room</option>
            <StayOptions stays={bootstrap?.stays ?? NO_STAYS} />
          </select>
        )}
      </div>

      <div className="min-h-0 flex-1 overflow-y-auto p-4">
        {cart.length === 0 && props.settlement !== null ? null : cart.length === 0 ? (
          <div className="flex flex-col items-center gap-1 py-8 text-center opacity-70">
            <ShoppingBasket className="size-7" aria-hidden="true" />
            <p className="text-sm font-medium">Order is empty</p>
            <p className="text-xs">{outlet === "BAR" ? "Tap a drink to add it." : "Tap a menu item to add it."}</p>
          </div>
        ) : (
          <ol aria-label="Cart lines" className="flex flex-col gap-2">
            {cart.map((line, index) => (
              <li key={line.item.id} className="flex items-center gap-2 rounded-lg border border-black/10 p-2 dark:border-white/10">
                <span className="flex size-6 shrink-0 items-center justify-center rounded-full bg-[#0b2a3d] text-xs font-semibold text-white">
                  {index + 1}
                </span>
                <div className="min-w-0 flex-1">
                  <p className="line-clamp-2 text-sm leading-tight font-medium">
                    <bdi>{line.item.name}</bdi>
                  </p>
                  <p className="text-xs opacity-70">
                    <bdi>{moneyText(currency, toNumber(line.item.price) * line.quantity)}</bdi>
                  </p>
                </div>
                <Button variant="outline" size="icon" className="size-10" aria-label={`Remove one ${line.item.name}`} onClick={() => props.onChange(line.item, -1)}>
                  <Minus aria-hidden="true" />
                </Button>
                <span className="w-7 text-center text-sm font-semibold" aria-label={`${line.item.name} quantity`}>
                  {numberText(line.quantity)}
                </span>
                <Button variant="outline" size="icon" className="size-10" aria-label={`Add one ${line.item.name}`} onClick={() => props.onChange(line.item, 1)}>
                  <Plus aria-hidden="true" />
                </Button>
              </li>
            ))}
          </ol>
        )}
        {props.settlement !== null && <SettlementPanel {...props.settlement} bootstrap={bootstrap} currency={currency} />}
      </div>

      <footer className="flex flex-col gap-3 border-t border-black/10 p-4 dark:border-white/10">
        {/* While a served order is settled from an empty cart, its panel gets the room. */}
        {(cart.length > 0 || props.settlement === null) && (
          <>
            <div className="flex items-baseline justify-between">
              <span className="text-sm font-medium">Total</span>
              <span className="text-xl font-semibold">
                <bdi>{moneyText(currency, total)}</bdi>
              </span>
            </div>
            <p className="text-xs opacity-70">{cart.length} line{cart.length === 1 ? "" : "s"}</p>
            <div className="grid grid-cols-[1fr_1.6fr] gap-2">
              <Button variant="outline" className="h-12 text-base" disabled={disabled} onClick={() => props.onSubmit("HOLD")}>
                Hold
              </Button>
              <Button className="h-12 bg-[#d97824] text-base text-white hover:bg-[#c56a1c]" disabled={disabled} onClick={() => props.onSubmit("SEND")}>
                {saving ? "Saving…" : outlet === "BAR" ? "Send to bar" : "Send to kitchen"}
              </Button>
            </div>
          </>
        )}
        {printable !== null && (
          <Button variant="outline" className="h-11" onClick={props.onPrintLast}>
            <Printer aria-hidden="true" />
            {printable.kind === "PAYMENT" ? "Print last payment receipt" : "Print last invoice"}
          </Button>
        )}
      </footer>
    </aside>
  );
}
