import { useRef, useState } from "react";
import { isolated } from "../../components/ui/isolated";
import type { PosOrder } from "./pos-commands";
import type { PosOutletState } from "./pos-outlet-state";
import type { PosScreenLines } from "./pos-screen-lines";
import type { SettlementOrder } from "./settlement";

export interface SettlementRecheck {
  /** A live read of the cloud is under way; no payment is taken meanwhile. */
  checkingOrder: boolean;
  /** The backend's warning for an order whose completion the cloud did not confirm. */
  unconfirmedWarning: (orderId: string) => string | undefined;
  /** An order picked again after an unconfirmed completion. */
  recheckBeforeSettlement: (order: PosOrder, warning: string) => Promise<void>;
  /** A completion whose outcome is unknown, read back from the cloud. */
  recheckAfterUnknownOutcome: (order: SettlementOrder, warning: string) => Promise<void>;
}

export interface SettlementRecheckDependencies {
  lines: PosScreenLines;
  outletState: PosOutletState;
  openSettlement: (order: PosOrder) => void;
  /** Closes the settlement of that order; one picked meanwhile stays open. */
  closeSettlementOf: (orderId: string) => void;
}

/**
 * After a completion the cloud did not confirm, the order may have been paid:
 * settlement is offered again only when a live read of the cloud shows it
 * still served. A read served from the saved copy proves nothing.
 */
export function useSettlementRecheck({ lines, outletState, openSettlement, closeSettlementOf }: SettlementRecheckDependencies): SettlementRecheck {
  const { mounted, setNotice, setError } = lines;
  const [checkingOrder, setCheckingOrder] = useState(false);
  // Orders whose completion the cloud did not confirm, with the backend's
  // warning: settlement is offered again only after a live read shows them unpaid.
  const unconfirmed = useRef(new Map<string, string>());

  /**
   * Reads the outlet live from the cloud; the order as it stands there when
   * the read was live, "CACHE" when only the saved copy answered, null when
   * nothing did. An order absent from a live read is no longer open.
   */
  const liveOrderState = async (orderId: string): Promise<PosOrder | "GONE" | "CACHE" | null> => {
    const fresh = await outletState.reload(true);
    if (fresh === null) return null;
    if (fresh.source !== "CLOUD") return "CACHE";
    return fresh.data.orders.find((candidate) => candidate.id === orderId) ?? "GONE";
  };

  // Settlement opens only when the cloud itself shows the order still served and unpaid.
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
      unconfirmed.current.delete(order.id);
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

  // Without a live read, settlement closes and the backend's warning stays on the error line.
  const recheckAfterUnknownOutcome = async (order: SettlementOrder, warning: string) => {
    unconfirmed.current.set(order.id, warning);
    setCheckingOrder(true);
    try {
      const state = await liveOrderState(order.id);
      if (!mounted.current) return;
      if (state !== null && state !== "CACHE" && state !== "GONE" && state.status === "SERVED") {
        unconfirmed.current.delete(order.id);
        return;
      }
      closeSettlementOf(order.id);
      if (state === "GONE") {
        unconfirmed.current.delete(order.id);
        setNotice(isolated`Order ${order.reference} is no longer open. Check the Orders view before taking payment again.`);
      } else if (state !== null && state !== "CACHE") {
        unconfirmed.current.delete(order.id);
        setNotice(isolated`Order ${order.reference} is ${state.status.toLowerCase()}. Mark it served before taking payment.`);
      }
    } finally {
      if (mounted.current) setCheckingOrder(false);
    }
  };

  return {
    checkingOrder,
    unconfirmedWarning: (orderId) => unconfirmed.current.get(orderId),
    recheckBeforeSettlement,
    recheckAfterUnknownOutcome,
  };
}
