import { useRef, useState } from "react";
import {
  POS_RECEIPT_SECTION_ID,
  PRINT_FAILED_MESSAGE,
  posDocumentSettled,
  printFailureText,
  printReceiptSection,
  usePrintFailureReport,
  type PosPrintableDocument,
} from "../printing";
import { toNumber } from "./cart";
import type { PosOrder, PosOutlet } from "./pos-commands";
import type { PosScreenLines } from "./pos-screen-lines";
import { knownOrderType } from "./settlement";

export function roomLabel(stay: { room: { number: string } }): string {
  return `Room ${stay.room.number}`;
}

export type ReprintKind = "INVOICE" | "PAYMENT";

/** A past order as the receipt it prints again: the order as the cloud holds it. */
export function reprintDocument(order: PosOrder, kind: ReprintKind, outlet: PosOutlet, currency: string): PosPrintableDocument {
  const payments = order.payments ?? [];
  return {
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
}

export interface PosPrintingState {
  /** The receipt in the page, the one "Print last" prints. */
  printable: PosPrintableDocument | null;
  setPrintable: (change: PosPrintableDocument | null | ((current: PosPrintableDocument | null) => PosPrintableDocument | null)) => void;
  printLast: () => void;
  reprint: (order: PosOrder, kind: ReprintKind) => void;
}

export function usePosPrinting(outlet: PosOutlet, currency: string, { mounted, setError }: PosScreenLines): PosPrintingState {
  const [printable, setPrintable] = useState<PosPrintableDocument | null>(null);
  // A print that fails after the screen has gone is told by the workspace.
  const printFailureReport = usePrintFailureReport();
  const reportPrintFailure = useRef(printFailureReport);
  reportPrintFailure.current = printFailureReport;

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

  return {
    printable,
    setPrintable,
    printLast: () => {
      if (printable !== null) void printSection();
    },
    reprint: (order, kind) => {
      setPrintable(reprintDocument(order, kind, outlet, currency));
      // The section shows the new document after the next render.
      void posDocumentSettled().then(printSection);
    },
  };
}
