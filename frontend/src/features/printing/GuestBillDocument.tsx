import { formatDateTime, formatMoney, formatNumber, toAmount, type NumberLike } from "./document-format";
import { HOTEL_WEB_ADDRESS, MAKER_HUB_ADDRESS, MAKER_LINE } from "./print-settings";

export const FRONT_DESK_SECTION_ID = "front-desk-print-document";

export interface GuestBillCharge {
  id: string;
  description: string;
  totalAmount: NumberLike;
  /** Set on a charge that reverses another one. */
  reversalOfId?: string | null;
}

/** The parts of the front-desk detail reply the bill prints. */
export interface GuestBillDetail {
  summary: {
    charges: NumberLike;
    payments: NumberLike;
    balance: NumberLike;
    stay: {
      stayNumber: string;
      primaryGuest: { firstName: string; lastName: string };
      room: { number: string };
      folios?: { charges?: GuestBillCharge[] }[];
    };
  };
}

export interface GuestBillDocumentProps {
  hotelName: string;
  currency: string;
  detail: GuestBillDetail;
  /** When the bill is printed; now unless given. */
  printedAt?: Date;
}

/**
 * The charges the bill lists: every folio's, in order, leaving out each
 * reversing entry and the charge it reverses, so the lines add up to the
 * charges total the cloud reports.
 */
export function billedCharges(detail: GuestBillDetail): GuestBillCharge[] {
  const charges = (detail.summary.stay.folios ?? []).flatMap((folio) => folio.charges ?? []);
  const reversed = new Set(charges.map((charge) => charge.reversalOfId).filter((id): id is string => !!id));
  return charges.filter((charge) => !charge.reversalOfId && !reversed.has(charge.id));
}

/** The printable guest bill; hidden on screen. */
export function GuestBillDocument({ hotelName, currency, detail, printedAt }: GuestBillDocumentProps) {
  const { summary } = detail;
  const balance = toAmount(summary.balance);
  return (
    <section id={FRONT_DESK_SECTION_ID} aria-label="Printable guest bill">
      <div className="receipt-heading">
        <strong>{hotelName}</strong>
        <span>{HOTEL_WEB_ADDRESS}</span>
        <span>Guest bill</span>
      </div>
      <dl className="receipt-meta">
        <div>
          <dt>Stay</dt>
          <dd>{summary.stay.stayNumber}</dd>
        </div>
        <div>
          <dt>Guest</dt>
          <dd>{`${summary.stay.primaryGuest.firstName} ${summary.stay.primaryGuest.lastName}`}</dd>
        </div>
        <div>
          <dt>Room</dt>
          <dd>{summary.stay.room.number}</dd>
        </div>
        <div>
          <dt>Printed</dt>
          <dd>{formatDateTime(printedAt ?? new Date())}</dd>
        </div>
      </dl>
      <table>
        <thead>
          <tr>
            <th>Description</th>
            <th>Amount</th>
          </tr>
        </thead>
        <tbody>
          {billedCharges(detail).map((charge) => (
            <tr key={charge.id}>
              <td>{charge.description}</td>
              <td>{formatNumber(charge.totalAmount)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="receipt-total">
        <span>Charges</span>
        <span>{formatMoney(currency, summary.charges)}</span>
      </div>
      <div className="receipt-total">
        <span>Payments</span>
        <span>{`\u2212${formatMoney(currency, summary.payments)}`}</span>
      </div>
      <div className="receipt-total">
        <span>{balance < -0.009 ? "Credit balance" : "Balance due"}</span>
        <strong>{formatMoney(currency, Math.abs(balance))}</strong>
      </div>
      <div className="receipt-footer">
        {balance <= 0.009
          ? "Account settled. Thank you for staying with us."
          : "Please present this bill at the cashier for settlement."}
        <div>{MAKER_LINE}</div>
        <div>{MAKER_HUB_ADDRESS}</div>
      </div>
    </section>
  );
}
