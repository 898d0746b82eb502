import { useRef, useState, type ReactNode } from "react";
import { isolated } from "../../components/ui/isolated";
import { API_BASE_URL } from "../../lib/api-base-url";
import { changeFailureText, definitelyRefused } from "../../lib/change-failure";
import { completionNeverSent } from "./failure-text";
import type { OrderHistoryState } from "./order-history-state";
import { completePosOrder, type PosOrder, type PosOutlet } from "./pos-commands";
import { moneyText } from "./pos-format";
import type { PosOutletState } from "./pos-outlet-state";
import type { PosPrintingState } from "./pos-printing-state";
import type { PosScreenLines } from "./pos-screen-lines";
import {
  directCompletion,
  directPaymentProblem,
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
import { useSettlementRecheck } from "./settlement-unknown-outcome";
import type { SettlementPanelProps } from "./SettlementPanel";

const PAYMENT_NOT_CONFIRMED = "Payment could not be confirmed.";

const INITIAL_OWNER_FIELDS: OwnerHouseFields = {
  classification: "OWNER_CREDIT_PURCHASE",
  beneficiary: "",
  purpose: "",
  approvalReference: "",
  approverId: "",
  recoverable: true,
};

export interface SettlementRights {
  canComplete: boolean;
  canManageOwnerHouse: boolean;
  currentUserId: string;
}

export interface SettlementDependencies {
  outlet: PosOutlet;
  rights: SettlementRights;
  lines: PosScreenLines;
  outletState: PosOutletState;
  history: OrderHistoryState;
  printing: PosPrintingState;
}

export interface SettlementState {
  /** Picks an order (a table's, or one in the Orders view) for payment. */
  selectOrder: (order: PosOrder) => void;
  /** The settlement panel's props while an order is being settled. */
  panel: Omit<SettlementPanelProps, "bootstrap" | "currency"> | null;
}

/** Taking payment for a served order: by payment lines, to a room, or to the owner's account. */
export function useSettlement({ outlet, rights, lines, outletState, history, printing }: SettlementDependencies): SettlementState {
  const { canComplete, canManageOwnerHouse, currentUserId } = rights;
  const { mounted, setNotice, setError } = lines;
  const { bootstrap, currency, reload, setView } = outletState;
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

  const offered = offeredPaymentMethods(bootstrap?.paymentMethods ?? []);
  const money = (amount: number) => moneyText(currency, amount);

  const openSettlement = (order: PosOrder) => {
    const selected = settlementOrderFrom(order, currency);
    setSettling(selected);
    setPaymentLines([newPaymentLine(offered, selected.total, selected.places)]);
    setView("MENU");
    setNotice(isolated`Order ${order.orderNumber} selected for settlement.`);
  };

  const closeSettlementOf = (orderId: string) => {
    if (settlingId.current !== orderId) return;
    settlingId.current = null;
    setSettling(null);
    setPaymentLines([]);
  };

  const recheck = useSettlementRecheck({ lines, outletState, openSettlement, closeSettlementOf });
  const { checkingOrder } = recheck;

  const selectOrder = (order: PosOrder) => {
    if (order.status !== "SERVED") {
      setSettling(null);
      setView("ORDERS");
      setNotice(isolated`Order ${order.orderNumber} is ${order.status.toLowerCase()}. Mark it served before taking payment.`);
      void history.load();
      return;
    }
    const warning = recheck.unconfirmedWarning(order.id);
    if (warning !== undefined) {
      setView("MENU");
      void recheck.recheckBeforeSettlement(order, warning);
      return;
    }
    openSettlement(order);
  };

  const confirm = async () => {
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
      printing.setPrintable({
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
      void reload();
    } catch (failure) {
      if (!mounted.current) return;
      // A refusal, or a completion that never left the workstation, leaves the
      // order open: the settlement stays as it was for another try. Any other
      // failure may hide a payment the cloud took.
      const text = changeFailureText(failure, PAYMENT_NOT_CONFIRMED);
      setError(text);
      if (!definitelyRefused(failure) && !completionNeverSent(failure)) void recheck.recheckAfterUnknownOutcome(settling, text);
    } finally {
      if (mounted.current) setCompleting(false);
    }
  };

  return {
    selectOrder,
    panel:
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
            onConfirm: () => void confirm(),
          },
  };
}
