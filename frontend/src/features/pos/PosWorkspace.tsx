import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { isolated } from "../../components/ui/isolated";
import { API_BASE_URL } from "../../lib/api-base-url";
import { changeFailureText, definitelyRefused } from "../../lib/change-failure";
import { onOutboxSynced, useCloudUnreachable } from "../../lib/cloud-state";
import {
  POS_RECEIPT_SECTION_ID,
  PRINT_FAILED_MESSAGE,
  PosReceiptDocument,
  posDocumentSettled,
  printFailureText,
  printReceiptSection,
  usePrintFailureReport,
  type PosPrintableDocument,
} from "../printing";
import { CartColumn } from "./CartColumn";
import { changeCartQuantity, cartTotal, toNumber, type Cart, type PosMenuItem } from "./cart";
import { certainlyNotApplied, completionNeverSent, failureText, voidReasonTooLong, VOID_REASON_TOO_LONG } from "./failure-text";
import { MenuView } from "./MenuView";
import { localDateInputValue, orderHistoryDayRange } from "./order-day";
import { useKeptOrder } from "./order-memory";
import { OrdersView } from "./OrdersView";
import {
  completePosOrder,
  loadPosBootstrap,
  loadPosOrderHistory,
  submitPosOrder,
  voidPosOrder,
  type PosBootstrapEnvelope,
  type PosOrder,
  type PosOrderInput,
  type PosOrderType,
  type PosOutlet,
} from "./pos-commands";
import { DEFAULT_CURRENCY, moneyText } from "./pos-format";
import { PosRail } from "./PosRail";
import {
  directCompletion,
  directPaymentProblem,
  knownOrderType,
  newPaymentLine,
  offeredPaymentMethods,
  ownerHouseComplete,
  ownerHouseCompletion,
  settlementOrderFrom,
  settlementText,
  type OwnerHouseFields,
  type PaymentLine,
  type PosSettlementMode,
  type SettlementOrder,
} from "./settlement";
import { TablesView } from "./TablesView";

export type PosView = "MENU" | "TABLES" | "ORDERS";
type PosOrderAction = PosOrderInput["action"];

export interface PosWorkspaceProps {
  outlet: PosOutlet;
  canComplete: boolean;
  canVoid: boolean;
  canManageOwnerHouse: boolean;
  currentUserId: string;
  /** Told after an order went through the outbox, so the status strip's counts follow. */
  onOutboxChanged?: () => void;
}

const INITIAL_OWNER_FIELDS: OwnerHouseFields = {
  classification: "OWNER_CREDIT_PURCHASE",
  beneficiary: "",
  purpose: "",
  approvalReference: "",
  approverId: "",
  recoverable: true,
};

/** The error line when the sync turned queued orders into conflicts. */
export function queuedOrdersRefusedText(references: readonly string[]): string {
  const one = references.length === 1;
  const which = one ? `Order ${references[0]} was` : `Orders ${references.join(", ")} were`;
  return `${which} refused by the cloud during sync. Review ${one ? "it" : "them"} in Pending and conflicted work on the Overview.`;
}

function roomLabel(stay: { room: { number: string } }): string {
  return `Room ${stay.room.number}`;
}

const PAYMENT_NOT_CONFIRMED = "Payment could not be confirmed.";
const VOID_FAILED = "The order could not be voided.";

export function PosWorkspace({
  outlet,
  canComplete,
  canVoid,
  canManageOwnerHouse,
  currentUserId,
  onOutboxChanged,
}: PosWorkspaceProps) {
  const [envelope, setEnvelope] = useState<PosBootstrapEnvelope | null>(null);
  const [loading, setLoading] = useState(true);
  // The unsent order outlives the screen: a glance at another screen or a
  // lock does not empty it.
  const [kept, updateKept] = useKeptOrder(outlet);
  const { cart, orderType, tableId, stayId } = kept;
  const [search, setSearch] = useState("");
  const [category, setCategory] = useState("ALL");
  const [saving, setSaving] = useState(false);
  const [notice, setNotice] = useState<ReactNode>(null);
  const [error, setError] = useState<ReactNode>(null);
  const [printable, setPrintable] = useState<PosPrintableDocument | null>(null);
  const [view, setView] = useState<PosView>("MENU");

  const [settling, setSettlingState] = useState<SettlementOrder | null>(null);
  // The order in settlement, read when a late answer decides whether to close it.
  const settlingId = useRef<string | null>(null);
  const setSettling = (order: SettlementOrder | null) => {
    settlingId.current = order?.id ?? null;
    setSettlingState(order);
  };
  const [mode, setMode] = useState<PosSettlementMode>("DIRECT");
  const [paymentLines, setPaymentLines] = useState<PaymentLine[]>([]);
  const [roomStayId, setRoomStayId] = useState("");
  const [owner, setOwner] = useState<OwnerHouseFields>(INITIAL_OWNER_FIELDS);
  const [completing, setCompleting] = useState(false);
  const [checkingOrder, setCheckingOrder] = useState(false);

  const [day, setDay] = useState(() => localDateInputValue());
  const [history, setHistory] = useState<PosOrder[]>([]);
  const [historyLoading, setHistoryLoading] = useState(false);
  const [historyError, setHistoryError] = useState<string | null>(null);
  const [voidTarget, setVoidTarget] = useState<PosOrder | null>(null);
  const [voidReason, setVoidReason] = useState("");
  const [voiding, setVoiding] = useState(false);
  const [voidError, setVoidError] = useState<string | null>(null);

  // Only the newest bootstrap request may land: an answer that arrives after
  // the outlet changed, or after a newer request, is dropped.
  const bootstrapTicket = useRef(0);
  // A print that fails after the screen has gone is told by the workspace.
  const printFailureReport = usePrintFailureReport();
  const reportPrintFailure = useRef(printFailureReport);
  reportPrintFailure.current = printFailureReport;
  // Orders whose completion the cloud did not confirm, with the backend's
  // warning: settlement is offered again only after a live read shows them unpaid.
  const unconfirmedSettlements = useRef(new Map<string, string>());
  // Orders this screen queued while offline (operation id -> the reference on
  // their invoice), so a refusal during a later sync is told here too.
  const queuedOrders = useRef(new Map<string, string>());
  const historyTicket = useRef(0);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // What the cloud sent stops counting as live once the cloud has stopped answering.
  const unreachable = useCloudUnreachable();
  const fromCache = envelope?.source === "CACHE" || unreachable;
  const bootstrap = envelope?.data ?? null;
  const currency = bootstrap?.property.currency ?? DEFAULT_CURRENCY;
  const total = cartTotal(cart);
  const money = (amount: number) => moneyText(currency, amount);

  /**
   * Loads the outlet's bootstrap; answers it when it landed, else null. A
   * quiet load leaves the error line to the failure that asked for it.
   */
  const reloadPosBootstrap = useCallback(async (quiet = false): Promise<PosBootstrapEnvelope | null> => {
    const ticket = ++bootstrapTicket.current;
    setLoading(true);
    try {
      const answer = await loadPosBootstrap(API_BASE_URL, outlet);
      if (!mounted.current || ticket !== bootstrapTicket.current) return null;
      setEnvelope(answer);
      return answer;
    } catch (failure) {
      if (!quiet && mounted.current && ticket === bootstrapTicket.current) {
        setError(failureText(failure, "POS data could not be loaded."));
      }
      return null;
    } finally {
      if (mounted.current && ticket === bootstrapTicket.current) setLoading(false);
    }
  }, [outlet]);

  useEffect(() => {
    void reloadPosBootstrap();
    return () => {
      // Leaving the outlet voids the answer still on its way.
      bootstrapTicket.current += 1;
    };
  }, [reloadPosBootstrap]);

  useEffect(
    () =>
      onOutboxSynced((operations) => {
        const queued = queuedOrders.current;
        if (queued.size === 0 || !mounted.current) return;
        const refused: string[] = [];
        for (const [operationId, reference] of queued) {
          const row = operations.find((operation) => operation.operationId === operationId);
          if (row?.status === "CONFLICT") {
            refused.push(reference);
            queued.delete(operationId);
          } else if (row === undefined) {
            queued.delete(operationId);
          }
        }
        if (refused.length === 0) return;
        // The "saved locally" notice, and the invoice of a refused order, no longer hold.
        setNotice(null);
        setPrintable((current) => (current?.kind === "INVOICE" && refused.includes(current.reference) ? null : current));
        setError(queuedOrdersRefusedText(refused));
      }),
    [],
  );

  const refresh = () => {
    setError(null);
    void reloadPosBootstrap();
  };

  const loadOrderHistory = useCallback(
    async (forDay: string = day): Promise<PosOrder[] | null> => {
      const ticket = ++historyTicket.current;
      setHistoryLoading(true);
      setHistoryError(null);
      try {
        const { from, to } = orderHistoryDayRange(forDay);
        const orders = await loadPosOrderHistory(API_BASE_URL, outlet, from, to);
        if (!mounted.current || ticket !== historyTicket.current) return null;
        setHistory(orders);
        return orders;
      } catch (failure) {
        if (mounted.current && ticket === historyTicket.current) {
          setHistoryError(failureText(failure, "Orders could not be loaded."));
        }
        return null;
      } finally {
        if (mounted.current && ticket === historyTicket.current) setHistoryLoading(false);
      }
    },
    [day, outlet],
  );

  const setCart = (change: (current: Cart) => Cart) => updateKept((order) => ({ ...order, cart: change(order.cart) }));
  const changeQuantity = (item: PosMenuItem, delta: number) => setCart((current) => changeCartQuantity(current, item, delta));

  const chosenTable = bootstrap?.tables.find((table) => table.id === tableId);
  const chosenStay = bootstrap?.stays.find((stay) => stay.id === stayId);

  const submitCart = async (action: PosOrderAction) => {
    if (cart.length === 0 || saving) return;
    if (orderType === "DINE_IN" && tableId === "") {
      setError("Select a table for a dine-in order.");
      return;
    }
    if (orderType === "ROOM_SERVICE" && stayId === "") {
      setError("Select an in-house guest room for room service.");
      return;
    }
    setSaving(true);
    setError(null);
    const content: Omit<PosOrderInput, "clientReference"> = {
      orderType,
      ...(orderType === "DINE_IN" ? { tableId } : {}),
      ...(orderType === "ROOM_SERVICE" ? { stayId } : {}),
      action,
      items: cart.map((line) => ({ menuItemId: line.item.id, quantity: line.quantity })),
    };
    // A cart sent and not confirmed is sent again under the same reference,
    // which the cloud recognises: the kitchen gets it once. A changed cart is
    // a new order and draws a new one.
    const signature = JSON.stringify(content);
    const unconfirmed = kept.unconfirmed;
    const clientReference =
      unconfirmed !== null && unconfirmed.signature === signature ? unconfirmed.reference : `DESKTOP-${crypto.randomUUID()}`;
    updateKept((order) => ({ ...order, unconfirmed: { reference: clientReference, signature } }));
    const order: PosOrderInput = { clientReference, ...content };
    const sentCart = cart;
    const sentTotal = total;
    const tableName =
      orderType === "DINE_IN" ? chosenTable?.name : orderType === "ROOM_SERVICE" && chosenStay ? roomLabel(chosenStay) : undefined;
    try {
      const result = await submitPosOrder(API_BASE_URL, outlet, order);
      // Confirmed, or left to the outbox, which repeats it under this reference:
      // the cart is done with, also when the screen was left meanwhile.
      if (result.state !== "CONFLICT") {
        updateKept((current) => ({
          ...current,
          cart: [],
          unconfirmed: current.unconfirmed?.reference === clientReference ? null : current.unconfirmed,
        }));
      }
      onOutboxChanged?.();
      if (!mounted.current) return;
      // A refusal is an error, never a success notice; the cart stays for another try.
      if (result.state === "CONFLICT") setError(result.message);
      else setNotice(result.message);
      if (result.state === "QUEUED") queuedOrders.current.set(result.operationId, `P-${clientReference.slice(-6).toUpperCase()}`);
      if (result.state !== "CONFLICT") {
        if (action === "SEND") {
          const orderNumber = result.order?.orderNumber;
          setPrintable({
            kind: "INVOICE",
            reference: typeof orderNumber === "string" ? orderNumber : `P-${clientReference.slice(-6).toUpperCase()}`,
            state: result.state,
            createdAt: new Date().toISOString(),
            outlet,
            orderType,
            tableName,
            currency,
            total: sentTotal,
            lines: sentCart.map((line) => ({ name: line.item.name, quantity: line.quantity, unitPrice: toNumber(line.item.price) })),
          });
        }
        if (result.state === "SYNCED") void reloadPosBootstrap();
      }
    } catch (failure) {
      if (mounted.current) setError(failureText(failure, "The order could not be saved."));
    } finally {
      if (mounted.current) setSaving(false);
    }
  };

  // Prints the receipt section that is in the page; a failure goes to the
  // screen's error line, never to a blocking alert, or to the workspace when
  // the screen has gone by the time the print service answers.
  const printSection = async () => {
    try {
      await printReceiptSection(POS_RECEIPT_SECTION_ID);
    } catch (failure) {
      const text = printFailureText(failure, PRINT_FAILED_MESSAGE);
      if (mounted.current) setError(text);
      else reportPrintFailure.current?.(`${outlet === "BAR" ? "Bar" : "Restaurant"} receipt`, text);
    }
  };

  const printLast = () => {
    if (printable !== null) void printSection();
  };

  const offered = offeredPaymentMethods(bootstrap?.paymentMethods ?? []);

  const selectOrderForSettlement = (order: PosOrder) => {
    if (order.status !== "SERVED") {
      setSettling(null);
      setView("ORDERS");
      setNotice(isolated`Order ${order.orderNumber} is ${order.status.toLowerCase()}. Mark it served before taking payment.`);
      void loadOrderHistory();
      return;
    }
    const warning = unconfirmedSettlements.current.get(order.id);
    if (warning !== undefined) {
      setView("MENU");
      void recheckBeforeSettlement(order, warning);
      return;
    }
    openSettlement(order);
  };

  function openSettlement(order: PosOrder) {
    const selected = settlementOrderFrom(order, currency);
    setSettling(selected);
    setPaymentLines([newPaymentLine(offered, selected.total, selected.places)]);
    setView("MENU");
    setNotice(isolated`Order ${order.orderNumber} selected for settlement.`);
  }

  /**
   * Reads the outlet live from the cloud; the order as it stands there when
   * the read was live, "CACHE" when only the saved copy answered, null when
   * nothing did. An order absent from a live read is no longer open.
   */
  const liveOrderState = async (orderId: string): Promise<PosOrder | "GONE" | "CACHE" | null> => {
    const fresh = await reloadPosBootstrap(true);
    if (fresh === null) return null;
    if (fresh.source !== "CLOUD") return "CACHE";
    return fresh.data.orders.find((candidate) => candidate.id === orderId) ?? "GONE";
  };

  // An order picked again after an unconfirmed completion: settlement opens
  // only when the cloud itself shows it still served and unpaid.
  const recheckBeforeSettlement = async (order: PosOrder, warning: string) => {
    setCheckingOrder(true);
    setNotice(isolated`Checking order ${order.orderNumber} with the cloud before taking payment again.`);
    try {
      const state = await liveOrderState(order.id);
      if (!mounted.current) return;
      if (state === null || state === "CACHE") {
        setNotice(null);
        setError(warning);
        return;
      }
      unconfirmedSettlements.current.delete(order.id);
      if (state === "GONE") {
        setNotice(isolated`Order ${order.orderNumber} is no longer open. Check the Orders view before taking payment again.`);
      } else if (state.status === "SERVED") {
        setError(null);
        openSettlement(state);
      } else {
        setNotice(isolated`Order ${order.orderNumber} is ${state.status.toLowerCase()}. Mark it served before taking payment.`);
      }
    } finally {
      if (mounted.current) setCheckingOrder(false);
    }
  };

  // The settlement of that order closes; one picked meanwhile stays open.
  const closeSettlementOf = (orderId: string) => {
    if (settlingId.current !== orderId) return;
    settlingId.current = null;
    setSettling(null);
    setPaymentLines([]);
  };

  // After a completion the cloud did not confirm, the order may still have
  // been paid: settlement is offered again only when a live read of the cloud
  // shows it still served. A read served from the saved copy proves nothing,
  // so settlement closes and the backend's warning stays on the error line.
  const recheckSettledOrder = async (order: SettlementOrder, warning: string) => {
    unconfirmedSettlements.current.set(order.id, warning);
    setCheckingOrder(true);
    try {
      const state = await liveOrderState(order.id);
      if (!mounted.current) return;
      if (state !== null && state !== "CACHE" && state !== "GONE" && state.status === "SERVED") {
        unconfirmedSettlements.current.delete(order.id);
        return;
      }
      closeSettlementOf(order.id);
      if (state === "GONE") {
        unconfirmedSettlements.current.delete(order.id);
        setNotice(isolated`Order ${order.reference} is no longer open. Check the Orders view before taking payment again.`);
      } else if (state !== null && state !== "CACHE") {
        unconfirmedSettlements.current.delete(order.id);
        setNotice(isolated`Order ${order.reference} is ${state.status.toLowerCase()}. Mark it served before taking payment.`);
      }
    } finally {
      if (mounted.current) setCheckingOrder(false);
    }
  };

  const confirmSettlement = async () => {
    if (settling === null || !canComplete || completing || checkingOrder) return;
    // A charge to the owner's account needs that permission as well.
    if (mode === "OWNER_HOUSE" && !canManageOwnerHouse) return;
    let problem: ReactNode = null;
    if (mode === "DIRECT") {
      problem = directPaymentProblem(paymentLines, bootstrap?.paymentMethods ?? [], offered, settling.total, money);
    } else if (mode === "ROOM" && roomStayId === "") {
      problem = "Select an in-house room for this charge.";
    } else if (mode === "OWNER_HOUSE" && !ownerHouseComplete(owner)) {
      problem = "Enter the beneficiary, purpose, approval reference, and independent approver.";
    }
    if (problem !== null) {
      setError(problem);
      return;
    }
    setCompleting(true);
    setError(null);
    const completion =
      mode === "ROOM" ? { postToRoom: true, stayId: roomStayId } : mode === "OWNER_HOUSE" ? ownerHouseCompletion(owner) : directCompletion(paymentLines);
    try {
      const completed = await completePosOrder(API_BASE_URL, outlet, settling.id, completion);
      if (!mounted.current) return;
      setPrintable({
        kind: "PAYMENT",
        reference: completed.orderNumber,
        state: "SYNCED",
        createdAt: new Date().toISOString(),
        outlet,
        orderType: settling.orderType,
        tableName: settling.tableName,
        currency,
        total: settling.total,
        settlement: settlementText(mode, paymentLines, offered),
        lines: settling.lines,
      });
      setNotice(isolated`Order ${completed.orderNumber} completed and payment confirmed.`);
      closeSettlementOf(settling.id);
      setRoomStayId("");
      setOwner((current) => ({ ...current, beneficiary: "", purpose: "", approvalReference: "", approverId: "" }));
      void reloadPosBootstrap();
    } catch (failure) {
      if (!mounted.current) return;
      // A refusal, or a completion that never left the workstation, leaves the
      // order open: the settlement stays as it was for another try. Any other
      // failure may hide a payment the cloud took.
      const text = changeFailureText(failure, PAYMENT_NOT_CONFIRMED);
      setError(text);
      if (!definitelyRefused(failure) && !completionNeverSent(failure)) void recheckSettledOrder(settling, text);
    } finally {
      if (mounted.current) setCompleting(false);
    }
  };

  const openVoid = (order: PosOrder) => {
    setVoidTarget(order);
    setVoidReason("");
    setVoidError(null);
  };

  const voidSelectedOrder = async () => {
    const reason = voidReason.trim();
    if (voidTarget === null || !canVoid || reason.length < 4 || voiding) return;
    if (voidReasonTooLong(voidReason)) {
      setError(VOID_REASON_TOO_LONG);
      setVoidError(VOID_REASON_TOO_LONG);
      return;
    }
    setVoiding(true);
    setError(null);
    setVoidError(null);
    try {
      const voided = await voidPosOrder(API_BASE_URL, outlet, voidTarget.id, reason);
      if (!mounted.current) return;
      setNotice(isolated`Order ${voided.orderNumber} was voided.`);
      setVoidTarget(null);
      setVoidReason("");
      void Promise.all([reloadPosBootstrap(), loadOrderHistory()]);
    } catch (failure) {
      if (!mounted.current) return;
      // Shown in the error line and beside the form the user is looking at.
      const text = changeFailureText(failure, VOID_FAILED);
      setError(text);
      setVoidError(text);
      if (certainlyNotApplied(failure)) return;
      // The void may have reached the cloud although its answer did not come
      // back: the day's orders read again show what the cloud holds.
      const target = voidTarget;
      const [orders] = await Promise.all([loadOrderHistory(), reloadPosBootstrap(true)]);
      const now = orders?.find((candidate) => candidate.id === target.id);
      if (!mounted.current || now?.status !== "VOIDED") return;
      setVoidTarget((current) => (current?.id === target.id ? null : current));
      setVoidReason("");
      setVoidError(null);
      setError(null);
      setNotice(isolated`Order ${now.orderNumber} was voided.`);
    } finally {
      if (mounted.current) setVoiding(false);
    }
  };

  const reprintOrder = (order: PosOrder, kind: "INVOICE" | "PAYMENT") => {
    const payments = order.payments ?? [];
    const document_: PosPrintableDocument = {
      kind,
      reference: order.orderNumber,
      state: "SYNCED",
      createdAt: order.openedAt ?? new Date().toISOString(),
      outlet,
      orderType: knownOrderType(order.orderType),
      tableName: order.table?.name ?? (order.stay ? roomLabel(order.stay) : undefined),
      currency,
      total: toNumber(order.total),
      settlement:
        kind === "PAYMENT"
          ? payments.length > 0
            ? payments.map((payment) => payment.paymentMethod.name).join(" + ")
            : order.stay
              ? "Posted to room"
              : "Payment confirmed"
          : undefined,
      documentStatus: order.status,
      lines: order.items.map((item) => ({ name: item.itemName, quantity: toNumber(item.quantity), unitPrice: toNumber(item.unitPrice) })),
    };
    setPrintable(document_);
    // The section shows the new document after the next render.
    void posDocumentSettled().then(printSection);
  };

  const openOrders = () => {
    setView("ORDERS");
    void loadOrderHistory();
  };

  const chooseOrderType = (type: PosOrderType) =>
    updateKept((order) => ({
      ...order,
      orderType: type,
      stayId: type === "ROOM_SERVICE" ? order.stayId : "",
      tableId: type === "ROOM_SERVICE" ? "" : order.tableId,
    }));

  const chooseFreeTable = (id: string) => {
    updateKept((order) => ({ ...order, orderType: "DINE_IN", tableId: id, stayId: "" }));
    setView("MENU");
  };

  // Nothing is counted before anything was loaded.
  const orderCount = history.length > 0 ? history.length : bootstrap?.orders.length;

  return (
    <>
      <div className="grid min-h-[650px] overflow-clip lg:min-h-[520px] rounded-2xl border bg-[#eef3f5] text-[#142b38] lg:h-[calc(100vh-11rem)] lg:grid-cols-[11.5rem_minmax(0,1fr)_21rem] dark:bg-[#101820] dark:text-[#edf4f6]">
        <PosRail
          outlet={outlet}
          view={view}
          tableCount={bootstrap?.tables.length}
          orderCount={orderCount}
          fromCache={fromCache}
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
              fromCache={fromCache}
              loading={loading}
              error={error}
              notice={notice}
              search={search}
              category={category}
              cart={cart}
              currency={currency}
              onSearch={setSearch}
              onCategory={setCategory}
              onRefresh={refresh}
              onAdd={(item) => changeQuantity(item, 1)}
            />
          )}
          {view === "TABLES" && (
            <TablesView bootstrap={bootstrap} onOccupied={selectOrderForSettlement} onFree={chooseFreeTable} />
          )}
          {view === "ORDERS" && (
            <OrdersView
              day={day}
              history={history}
              loading={historyLoading}
              error={historyError}
              currency={currency}
              canComplete={canComplete}
              canVoid={canVoid}
              voidTarget={voidTarget}
              voidReason={voidReason}
              voiding={voiding}
              voidError={voidError}
              onDay={(next) => {
                if (next === "") return;
                setDay(next);
                void loadOrderHistory(next);
              }}
              onReload={() => void loadOrderHistory()}
              onReprint={reprintOrder}
              onTakePayment={selectOrderForSettlement}
              onOpenVoid={openVoid}
              onVoidReason={setVoidReason}
              onCancelVoid={() => {
                setVoidTarget(null);
                setVoidError(null);
              }}
              onConfirmVoid={() => void voidSelectedOrder()}
            />
          )}
        </div>
        <CartColumn
          outlet={outlet}
          bootstrap={bootstrap}
          cart={cart}
          currency={currency}
          total={total}
          orderType={orderType}
          tableId={tableId}
          stayId={stayId}
          saving={saving}
          printable={printable}
          onOrderType={chooseOrderType}
          onTable={(id) => updateKept((order) => ({ ...order, tableId: id }))}
          onStay={(id) => updateKept((order) => ({ ...order, stayId: id }))}
          onChange={changeQuantity}
          onSubmit={(action) => void submitCart(action)}
          onPrintLast={printLast}
          settlement={
            settling === null
              ? null
              : {
                  order: settling,
                  canComplete,
                  canManageOwnerHouse,
                  currentUserId,
                  mode,
                  lines: paymentLines,
                  offered,
                  roomStayId,
                  owner,
                  completing,
                  checkingOrder,
                  onMode: setMode,
                  onLines: setPaymentLines,
                  onRoomStay: setRoomStayId,
                  onOwner: setOwner,
                  onConfirm: () => void confirmSettlement(),
                }
          }
        />
      </div>
      {printable !== null && <PosReceiptDocument document={printable} hotelName={bootstrap?.property.name} />}
    </>
  );
}
