import { createContext, useCallback, useContext, useState, useSyncExternalStore, type ReactNode } from "react";
import type { Cart } from "./cart";
import type { PosOrderType, PosOutlet } from "./pos-commands";

/** The reference of a cart sent without a confirmation, with what it held. */
export interface UnconfirmedCart {
  reference: string;
  signature: string;
}

/** An outlet's order being taken: the cart and what it is for. */
export interface KeptOrder {
  cart: Cart;
  orderType: PosOrderType;
  tableId: string;
  stayId: string;
  unconfirmed: UnconfirmedCart | null;
}

export const EMPTY_ORDER: KeptOrder = { cart: [], orderType: "DINE_IN", tableId: "", stayId: "", unconfirmed: null };

/** The orders being taken at each outlet, kept while the screens come and go. */
export interface PosOrderMemory {
  get(outlet: PosOutlet): KeptOrder;
  set(outlet: PosOutlet, order: KeptOrder): void;
  subscribe(listener: () => void): () => void;
}

export function createPosOrderMemory(): PosOrderMemory {
  const orders = new Map<PosOutlet, KeptOrder>();
  const listeners = new Set<() => void>();
  return {
    get: (outlet) => orders.get(outlet) ?? EMPTY_ORDER,
    set(outlet, order) {
      orders.set(outlet, order);
      for (const listener of listeners) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

const PosOrderMemoryContext = createContext<PosOrderMemory | null>(null);

/**
 * Holds the signed-in user's unsent carts above the screens, so a glance at
 * the kitchen board or a lock does not empty them. Mounted for one user: a
 * sign-out unmounts it, and another user's session gets a fresh one.
 */
export function PosOrderMemoryProvider({ children }: { children: ReactNode }) {
  const [memory] = useState(createPosOrderMemory);
  return <PosOrderMemoryContext.Provider value={memory}>{children}</PosOrderMemoryContext.Provider>;
}

/**
 * The outlet's order being taken, and how to change it. A change made after
 * the screen has gone (an answer that lands later) still reaches the memory,
 * so the next visit shows what the cloud made of it. Without a provider the
 * order lives as long as the screen.
 */
export function useKeptOrder(outlet: PosOutlet): [KeptOrder, (change: (current: KeptOrder) => KeptOrder) => void] {
  const shared = useContext(PosOrderMemoryContext);
  const [own] = useState(createPosOrderMemory);
  const memory = shared ?? own;
  const order = useSyncExternalStore(memory.subscribe, () => memory.get(outlet));
  const update = useCallback(
    (change: (current: KeptOrder) => KeptOrder) => memory.set(outlet, change(memory.get(outlet))),
    [memory, outlet],
  );
  return [order, update];
}
