import { useEffect, useRef, useState } from "react";
import { API_BASE_URL } from "../../lib/api-base-url";
import { onOutboxSynced } from "../../lib/cloud-state";
import { changeCartQuantity, cartTotal, toNumber, type Cart, type PosMenuItem } from "./cart";
import { failureText } from "./failure-text";
import { useKeptOrder } from "./order-memory";
import { submitPosOrder, type PosOrderInput, type PosOrderType, type PosOutlet } from "./pos-commands";
import type { PosOutletState } from "./pos-outlet-state";
import { roomLabel, type PosPrintingState } from "./pos-printing-state";
import type { PosScreenLines } from "./pos-screen-lines";

type PosOrderAction = PosOrderInput["action"];

/** The error line when the sync turned queued orders into conflicts. */
export function queuedOrdersRefusedText(references: readonly string[]): string {
  const one = references.length === 1;
  const which = one ? `Order ${references[0]} was` : `Orders ${references.join(", ")} were`;
  return `${which} refused by the cloud during sync. Review ${one ? "it" : "them"} in Pending and conflicted work on the Overview.`;
}

/** The reference an order queued offline carries on its invoice until the cloud numbers it. */
function provisionalReference(clientReference: string): string {
  return `P-${clientReference.slice(-6).toUpperCase()}`;
}

export interface PosCartState {
  cart: Cart;
  orderType: PosOrderType;
  tableId: string;
  stayId: string;
  total: number;
  saving: boolean;
  changeQuantity: (item: PosMenuItem, delta: number) => void;
  chooseOrderType: (type: PosOrderType) => void;
  chooseTable: (id: string) => void;
  chooseStay: (id: string) => void;
  /** A free table picked in the Tables view: a dine-in order for it, back on the menu. */
  chooseFreeTable: (id: string) => void;
  submit: (action: PosOrderAction) => void;
}

export interface PosCartDependencies {
  outlet: PosOutlet;
  lines: PosScreenLines;
  outletState: PosOutletState;
  printing: PosPrintingState;
  /** Told after an order went through the outbox, so the status strip's counts follow. */
  onOutboxChanged: (() => void) | undefined;
}

/** The order being taken, its sending or holding, and what a later sync says of the ones queued offline. */
export function usePosCart({ outlet, lines, outletState, printing, onOutboxChanged }: PosCartDependencies): PosCartState {
  const { mounted, setNotice, setError } = lines;
  const { bootstrap, currency, reload, setView } = outletState;
  const { setPrintable } = printing;
  // The unsent order outlives the screen: a glance at another screen or a
  // lock does not empty it.
  const [kept, updateKept] = useKeptOrder(outlet);
  const { cart, orderType, tableId, stayId } = kept;
  const [saving, setSaving] = useState(false);
  // Orders this screen queued while offline (operation id -> the reference on
  // their invoice), so a refusal during a later sync is told here too.
  const queuedOrders = useRef(new Map<string, string>());
  const total = cartTotal(cart);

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
    [mounted, setNotice, setError, setPrintable],
  );

  const chosenTable = bootstrap?.tables.find((table) => table.id === tableId);
  const chosenStay = bootstrap?.stays.find((stay) => stay.id === stayId);

  const submit = async (action: PosOrderAction) => {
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
      if (result.state === "QUEUED") queuedOrders.current.set(result.operationId, provisionalReference(clientReference));
      if (result.state !== "CONFLICT") {
        if (action === "SEND") {
          const orderNumber = result.order?.orderNumber;
          setPrintable({
            kind: "INVOICE",
            reference: typeof orderNumber === "string" ? orderNumber : provisionalReference(clientReference),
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
        if (result.state === "SYNCED") void reload();
      }
    } catch (failure) {
      if (mounted.current) setError(failureText(failure, "The order could not be saved."));
    } finally {
      if (mounted.current) setSaving(false);
    }
  };

  const setCart = (change: (current: Cart) => Cart) => updateKept((order) => ({ ...order, cart: change(order.cart) }));
  return {
    cart,
    orderType,
    tableId,
    stayId,
    total,
    saving,
    changeQuantity: (item, delta) => setCart((current) => changeCartQuantity(current, item, delta)),
    chooseOrderType: (type) =>
      updateKept((order) => ({
        ...order,
        orderType: type,
        stayId: type === "ROOM_SERVICE" ? order.stayId : "",
        tableId: type === "ROOM_SERVICE" ? "" : order.tableId,
      })),
    chooseTable: (id) => updateKept((order) => ({ ...order, tableId: id })),
    chooseStay: (id) => updateKept((order) => ({ ...order, stayId: id })),
    chooseFreeTable: (id) => {
      updateKept((order) => ({ ...order, orderType: "DINE_IN", tableId: id, stayId: "" }));
      setView("MENU");
    },
    submit: (action) => void submit(action),
  };
}
