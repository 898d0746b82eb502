import { formatDateTime, formatMoney, formatNumber } from "./document-format";
import { HOTEL_WEB_ADDRESS, MAKER_HUB_ADDRESS, MAKER_LINE } from "./print-settings";

export const POS_RECEIPT_SECTION_ID = "pos-print-receipt";

export type PrintableDocumentKind = "INVOICE" | "PAYMENT";

/** What the POS workspace prints for its last invoice or payment receipt. */
export interface PosPrintableDocument {
  kind: PrintableDocumentKind;
  reference: string;
  state: "SYNCED" | "QUEUED";
  createdAt: string;
  outlet: "RESTAURANT" | "BAR";
  orderType: "DINE_IN" | "TAKEAWAY" | "ROOM_SERVICE";
  tableName?: string | null;
  currency: string;
  total: number;
  settlement?: string | null;
  documentStatus?: string | null;
  lines: { name: string; quantity: number; unitPrice: number }[];
}

export interface PosReceiptDocumentProps {
  document: PosPrintableDocument;
  /** The hotel's name from the outlet's catalogue, when loaded. */
  hotelName?: string | null;
}

function serviceText(document: PosPrintableDocument): string {
  if (document.orderType === "DINE_IN") return document.tableName || "Dine in";
  if (document.orderType === "ROOM_SERVICE") return "Room service";
  return "Takeaway";
}

/** The printable POS order receipt; hidden on screen. */
export function PosReceiptDocument({ document, hotelName }: PosReceiptDocumentProps) {
  const title =
    (document.outlet === "BAR" ? "Bar" : "Restaurant") +
    " order" +
    (document.kind === "PAYMENT" ? " payment receipt" : " invoice");
  return (
    <section id={POS_RECEIPT_SECTION_ID} aria-label="Printable order receipt">
      <div className="receipt-heading">
        <strong>{hotelName || "Korvane Hotel"}</strong>
        <span>{HOTEL_WEB_ADDRESS}</span>
        <span>{title}</span>
      </div>
      {document.state === "QUEUED" && (
        <div className="receipt-warning">PENDING CLOUD SYNC — NOT A PAYMENT RECEIPT</div>
      )}
      {document.documentStatus === "VOIDED" && (
        <div className="receipt-warning">VOIDED ORDER — NOT VALID FOR PAYMENT</div>
      )}
      <dl className="receipt-meta">
        <div>
          <dt>Reference</dt>
          <dd>{document.reference}</dd>
        </div>
        <div>
          <dt>Time</dt>
          <dd>{formatDateTime(document.createdAt)}</dd>
        </div>
        <div>
          <dt>Service</dt>
          <dd>{serviceText(document)}</dd>
        </div>
        {document.documentStatus && (
          <div>
            <dt>Status</dt>
            <dd>{document.documentStatus.replaceAll("_", " ")}</dd>
          </div>
        )}
        {document.settlement && (
          <div>
            <dt>Settlement</dt>
            <dd>{document.settlement}</dd>
          </div>
        )}
      </dl>
      <table>
        <thead>
          <tr>
            <th>Item</th>
            <th>Qty</th>
            <th>Amount</th>
          </tr>
        </thead>
        <tbody>
          {document.lines.map((line, index) => (
            <tr key={index}>
              <td>{line.name}</td>
              <td>{line.quantity}</td>
              <td>{formatNumber(line.unitPrice * line.quantity)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="receipt-total">
        <span>Total</span>
        <strong>{formatMoney(document.currency, document.total)}</strong>
      </div>
      <div className="receipt-footer">
        Thank you.
        <div>{MAKER_LINE}</div>
        <div>{MAKER_HUB_ADDRESS}</div>
      </div>
    </section>
  );
}
