import { useCallback, useEffect, useRef, useState } from "react";
import { API_BASE_URL } from "../../lib/api-base-url";
import { changeFailureText } from "../../lib/change-failure";
import { REPLY_INVALID_CODE } from "../../lib/define-command";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import {
  loadProductionOrders,
  updateProductionStatus,
  type PosOutlet,
  type ProductionOrder,
} from "../pos/pos-commands";

export const PRODUCTION_POLL_MS = 10_000;

export const PRODUCTION_COLUMNS = [
  { status: "SENT", label: "New" },
  { status: "PREPARING", label: "Preparing" },
  { status: "READY", label: "Ready" },
] as const;

const COLUMN_STATUSES: readonly string[] = PRODUCTION_COLUMNS.map((column) => column.status);
export const LOAD_FAILED_MESSAGE = "Orders could not be loaded. Check the connection and retry.";
export const UPDATE_FAILED_MESSAGE = "The order status could not be updated.";

export function nextProductionStatus(status: string): "PREPARING" | "READY" | "SERVED" {
  if (status === "SENT") return "PREPARING";
  if (status === "PREPARING") return "READY";
  return "SERVED";
}

/**
 * The ticket's second line as the board's own words and the cloud's data in
 * them (null when the line is all the board's): table, room, guest name or
 * the kind of order.
 */
export function ticketLabelParts(order: ProductionOrder): [words: string, data: string | null] {
  if (order.table?.code) return ["Table ", order.table.code];
  if (order.stay?.room.number) return ["Room ", order.stay.room.number];
  if (order.customerName) return ["", order.customerName];
  return [order.orderType.replaceAll("_", " ").toLowerCase(), null];
}

/** The ticket's second line: table, room, guest name or the kind of order. */
export function ticketLabel(order: ProductionOrder): string {
  const [words, data] = ticketLabelParts(order);
  return words + (data ?? "");
}

// A reply the page could not read names its own fault; every command error
// reads as the board's sentence.
function boardFailure(failure: unknown, fixedText: string): string {
  if (failure instanceof DesktopAuthError) return failure.code === REPLY_INVALID_CODE ? failure.message : fixedText;
  return fixedText;
}


export interface ProductionBoardState {
  orders: ProductionOrder[];
  loading: boolean;
  loaded: boolean;
  updatingId: string | null;
  error: string | null;
  reload: () => void;
  advance: (order: ProductionOrder) => void;
}

/**
 * The board's list and its loads: one at once, then a silent one every ten
 * seconds. A poll that comes while an earlier load is still out is skipped,
 * so a cloud that hangs never collects a queue of requests; and only the
 * newest load may replace the list, so a slow answer cannot bring back a
 * ticket that has just moved on.
 */
export function useProductionBoard(outlet: PosOutlet): ProductionBoardState {
  const [orders, setOrders] = useState<ProductionOrder[]>([]);
  const [loading, setLoading] = useState(true);
  const [updatingId, setUpdatingId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  // Whether a list has arrived: before that the columns claim no tickets.
  const [loaded, setLoaded] = useState(false);
  const inFlight = useRef(0);
  const latest = useRef(0);
  const mounted = useRef(true);

  const load = useCallback(
    async (silent: boolean, keepError = false) => {
      const ticket = ++latest.current;
      inFlight.current += 1;
      if (!silent) setLoading(true);
      try {
        const list = await loadProductionOrders(API_BASE_URL, outlet);
        if (!mounted.current || ticket !== latest.current) return;
        setOrders(list.filter((order) => COLUMN_STATUSES.includes(order.status)));
        setLoaded(true);
        if (!keepError) setError(null);
      } catch (failure) {
        if (mounted.current && ticket === latest.current) setError(boardFailure(failure, LOAD_FAILED_MESSAGE));
      } finally {
        inFlight.current -= 1;
        if (!silent && mounted.current) setLoading(false);
      }
    },
    [outlet],
  );

  useEffect(() => {
    mounted.current = true;
    const first = window.setTimeout(() => void load(false), 0);
    const poll = window.setInterval(() => {
      if (inFlight.current > 0) return;
      void load(true);
    }, PRODUCTION_POLL_MS);
    return () => {
      mounted.current = false;
      window.clearTimeout(first);
      window.clearInterval(poll);
    };
  }, [load]);

  const advance = useCallback(
    async (order: ProductionOrder) => {
      // One mark for the board: a second update moves it to its own ticket,
      // so an update that hangs holds only its own button.
      setUpdatingId(order.id);
      try {
        await updateProductionStatus(API_BASE_URL, outlet, order.id, nextProductionStatus(order.status));
        // A reload that succeeds clears any earlier error; one that fails shows its own.
        await load(true);
      } catch (failure) {
        if (!mounted.current) return;
        // A refusal is the board's sentence; a change whose answer was lost
        // says so in the command's words, and the read below shows the truth.
        setError(changeFailureText(failure, UPDATE_FAILED_MESSAGE));
        // The change may have reached the cloud although its answer did not
        // come back: the board read again shows where the ticket really is.
        await load(true, true);
      } finally {
        // A later update that took the mark keeps it until it ends itself.
        if (mounted.current) setUpdatingId((marked) => (marked === order.id ? null : marked));
      }
    },
    [load, outlet],
  );

  return {
    orders,
    loading,
    loaded,
    updatingId,
    error,
    reload: () => void load(false),
    advance: (order) => void advance(order),
  };
}
