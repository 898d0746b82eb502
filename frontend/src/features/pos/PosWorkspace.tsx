import { PosReceiptDocument } from "../printing";
import { CartColumn } from "./CartColumn";
import { useMenuFilter } from "./menu-filter";
import { MenuView } from "./MenuView";
import { useOrderHistory } from "./order-history-state";
import { OrdersView } from "./OrdersView";
import { usePosCart } from "./pos-cart-state";
import type { PosOutlet } from "./pos-commands";
import { usePosOutlet } from "./pos-outlet-state";
import { usePosPrinting } from "./pos-printing-state";
import { usePosScreenLines } from "./pos-screen-lines";
import { PosRail } from "./PosRail";
import { useSettlement } from "./settlement-state";
import { TablesView } from "./TablesView";

export interface PosWorkspaceProps {
  outlet: PosOutlet;
  canComplete: boolean;
  canVoid: boolean;
  canManageOwnerHouse: boolean;
  currentUserId: string;
  /** Told after an order went through the outbox, so the status strip's counts follow. */
  onOutboxChanged?: () => void;
}

export function PosWorkspace({ outlet, canComplete, canVoid, canManageOwnerHouse, currentUserId, onOutboxChanged }: PosWorkspaceProps) {
  const lines = usePosScreenLines();
  const outletState = usePosOutlet(outlet, lines);
  const { bootstrap, currency, view, setView } = outletState;
  const printing = usePosPrinting(outlet, currency, lines);
  const cart = usePosCart({ outlet, lines, outletState, printing, onOutboxChanged });
  const history = useOrderHistory(outlet, canVoid, lines, outletState);
  const settlement = useSettlement({
    outlet,
    rights: { canComplete, canManageOwnerHouse, currentUserId },
    lines,
    outletState,
    history,
    printing,
  });
  const menu = useMenuFilter();
  const { error } = lines;

  const openOrders = () => {
    setView("ORDERS");
    void history.load();
  };
  // Nothing is counted before anything was loaded.
  const orderCount = history.orders.length > 0 ? history.orders.length : bootstrap?.orders.length;

  return (
    <>
      <div className="grid min-h-[650px] overflow-clip lg:min-h-[520px] rounded-2xl border bg-[#eef3f5] text-[#142b38] lg:h-[calc(100vh-11rem)] lg:grid-cols-[11.5rem_minmax(0,1fr)_21rem] dark:bg-[#101820] dark:text-[#edf4f6]">
        <PosRail
          outlet={outlet}
          view={view}
          tableCount={bootstrap?.tables.length}
          orderCount={orderCount}
          fromCache={outletState.fromCache}
          onMenu={() => setView("MENU")}
          onTables={() => setView("TABLES")}
          onOrders={openOrders}
        />
        <div className="min-h-0 overflow-y-auto p-4 lg:p-5">
          {/* The Menu view shows the error line itself; elsewhere (a failed reprint in the Orders view) it stands on top. */}
          {view !== "MENU" && error != null && (
            <p role="alert" className="mb-4 rounded-lg bg-[#fff0ef] px-4 py-3 text-sm font-medium text-[#a62c24]">
              {error}
            </p>
          )}
          {view === "MENU" && (
            <MenuView
              outlet={outlet}
              bootstrap={bootstrap}
              fromCache={outletState.fromCache}
              loading={outletState.loading}
              error={error}
              notice={lines.notice}
              search={menu.search}
              category={menu.category}
              cart={cart.cart}
              currency={currency}
              onSearch={menu.setSearch}
              onCategory={menu.setCategory}
              onRefresh={outletState.refresh}
              onAdd={(item) => cart.changeQuantity(item, 1)}
            />
          )}
          {view === "TABLES" && (
            <TablesView bootstrap={bootstrap} onOccupied={settlement.selectOrder} onFree={cart.chooseFreeTable} />
          )}
          {view === "ORDERS" && (
            <OrdersView
              day={history.day}
              history={history.orders}
              loading={history.loading}
              error={history.error}
              currency={currency}
              canComplete={canComplete}
              canVoid={canVoid}
              voidTarget={history.voidTarget}
              voidReason={history.voidReason}
              voiding={history.voiding}
              voidError={history.voidError}
              onDay={history.chooseDay}
              onReload={() => void history.load()}
              onReprint={printing.reprint}
              onTakePayment={settlement.selectOrder}
              onOpenVoid={history.openVoid}
              onVoidReason={history.setVoidReason}
              onCancelVoid={history.cancelVoid}
              onConfirmVoid={history.confirmVoid}
            />
          )}
        </div>
        <CartColumn
          outlet={outlet}
          bootstrap={bootstrap}
          cart={cart.cart}
          currency={currency}
          total={cart.total}
          orderType={cart.orderType}
          tableId={cart.tableId}
          stayId={cart.stayId}
          saving={cart.saving}
          printable={printing.printable}
          onOrderType={cart.chooseOrderType}
          onTable={cart.chooseTable}
          onStay={cart.chooseStay}
          onChange={cart.changeQuantity}
          onSubmit={cart.submit}
          onPrintLast={printing.printLast}
          settlement={settlement.panel}
        />
      </div>
      {printing.printable !== null && <PosReceiptDocument document={printing.printable} hotelName={bootstrap?.property.name} />}
    </>
  );
}
