import { useCallback, useRef, useState } from "react";
import { isolated } from "../../components/ui/isolated";
import { API_BASE_URL } from "../../lib/api-base-url";
import { changeFailureText } from "../../lib/change-failure";
import { certainlyNotApplied, failureText, voidReasonTooLong, VOID_REASON_TOO_LONG } from "./failure-text";
import { localDateInputValue, orderHistoryDayRange } from "./order-day";
import { loadPosOrderHistory, voidPosOrder, type PosOrder, type PosOutlet } from "./pos-commands";
import type { PosOutletState } from "./pos-outlet-state";
import type { PosScreenLines } from "./pos-screen-lines";

const VOID_FAILED = "The order could not be voided.";

export interface OrderHistoryState {
  day: string;
  orders: PosOrder[];
  loading: boolean;
  error: string | null;
  /** Reads the day's orders; answers them when the read landed, else null. */
  load: (forDay?: string) => Promise<PosOrder[] | null>;
  chooseDay: (day: string) => void;
  voidTarget: PosOrder | null;
  voidReason: string;
  voiding: boolean;
  voidError: string | null;
  openVoid: (order: PosOrder) => void;
  setVoidReason: (reason: string) => void;
  cancelVoid: () => void;
  confirmVoid: () => void;
}

/** The Orders view: one day's orders, and voiding one of them. */
export function useOrderHistory(
  outlet: PosOutlet,
  canVoid: boolean,
  { mounted, setNotice, setError }: PosScreenLines,
  { reload }: PosOutletState,
): OrderHistoryState {
  const [day, setDay] = useState(() => localDateInputValue());
  const [orders, setOrders] = useState<PosOrder[]>([]);
  const [loading, setLoading] = useState(false);
  const [error, setHistoryError] = useState<string | null>(null);
  const [voidTarget, setVoidTarget] = useState<PosOrder | null>(null);
  const [voidReason, setVoidReason] = useState("");
  const [voiding, setVoiding] = useState(false);
  const [voidError, setVoidError] = useState<string | null>(null);
  // Only the newest read may land.
  const ticket = useRef(0);

  const load = useCallback(
    async (forDay: string = day): Promise<PosOrder[] | null> => {
      const mine = ++ticket.current;
      setLoading(true);
      setHistoryError(null);
      try {
        const { from, to } = orderHistoryDayRange(forDay);
        const read = await loadPosOrderHistory(API_BASE_URL, outlet, from, to);
        if (!mounted.current || mine !== ticket.current) return null;
        setOrders(read);
        return read;
      } catch (failure) {
        if (mounted.current && mine === ticket.current) {
          setHistoryError(failureText(failure, "Orders could not be loaded."));
        }
        return null;
      } finally {
        if (mounted.current && mine === ticket.current) setLoading(false);
      }
    },
    [day, outlet, mounted],
  );

  const confirmVoid = async () => {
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
      void Promise.all([reload(), load()]);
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
      const [read] = await Promise.all([load(), reload(true)]);
      const now = read?.find((candidate) => candidate.id === target.id);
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

  return {
    day,
    orders,
    loading,
    error,
    load,
    chooseDay: (next) => {
      if (next === "") return;
      setDay(next);
      void load(next);
    },
    voidTarget,
    voidReason,
    voiding,
    voidError,
    openVoid: (order) => {
      setVoidTarget(order);
      setVoidReason("");
      setVoidError(null);
    },
    setVoidReason,
    cancelVoid: () => {
      setVoidTarget(null);
      setVoidError(null);
    },
    confirmVoid: () => void confirmVoid(),
  };
}
