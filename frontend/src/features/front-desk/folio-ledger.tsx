import type { ReactNode } from "react";
import type { FolioCharge, FolioPayment, FrontDeskDetail } from "../operations/operations-schemas";
import { formatCurrency, formatShortDate } from "./front-desk-format";

export interface LedgerCharge {
  charge: FolioCharge;
  /** The amount shown: the charge less whatever reverses it. */
  amount: number;
  reversed: boolean;
}

const hasText = (value: string | null | undefined): value is string => typeof value === "string" && value !== "";

/**
 * The folio's charges as listed: a reversing entry is folded into the charge
 * it reverses, so that charge shows its net amount and the lines still add up
 * to the total charged. A reversal whose charge is not on the folio is listed
 * as it is, for the same reason.
 */
export function ledgerCharges(detail: FrontDeskDetail): LedgerCharge[] {
  const all = detail.summary.stay.folios.flatMap((folio) => folio.charges);
  const listed = all.filter((charge) => !hasText(charge.reversalOfId) || !all.some((other) => other.id === charge.reversalOfId));
  return listed.map((charge) => {
    const reversals = all.filter((other) => other.reversalOfId === charge.id && other.id !== charge.id);
    const amount = reversals.reduce((sum, reversal) => sum + reversal.totalAmount, charge.totalAmount);
    return { charge, amount, reversed: reversals.length > 0 };
  });
}

export function ledgerPayments(detail: FrontDeskDetail): FolioPayment[] {
  return detail.summary.stay.folios.flatMap((folio) => folio.payments);
}

function LedgerLine({ label, meta, value }: { label: string; meta: ReactNode; value: string }) {
  return (
    <li className="flex items-start justify-between gap-3 px-3 py-2">
      <div className="min-w-0">
        <p className="truncate text-sm">
          <bdi>{label}</bdi>
        </p>
        <p className="text-xs text-muted-foreground">{meta}</p>
      </div>
      <p className="text-sm font-medium whitespace-nowrap tabular-nums">{value}</p>
    </li>
  );
}

function LedgerSection({ title, empty, children }: { title: string; empty: string; children: React.ReactNode[] }) {
  return (
    <section aria-label={title} className="min-w-0">
      <h3 className="mb-2 text-xs font-medium tracking-wide text-muted-foreground uppercase">{title}</h3>
      {children.length === 0 ? (
        <p className="text-sm text-muted-foreground">{empty}</p>
      ) : (
        <ul className="divide-y rounded-md border">{children}</ul>
      )}
    </section>
  );
}

export function FolioLedger({ detail, currency }: { detail: FrontDeskDetail; currency: string }) {
  return (
    <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
      <LedgerSection title="Charges" empty="No charges posted.">
        {ledgerCharges(detail).map(({ charge, amount, reversed }) => (
          <LedgerLine
            key={charge.id}
            label={charge.description}
            meta={
              <>
                <bdi>{formatShortDate(charge.postedAt)}</bdi>
                {reversed && ` · reversed from ${formatCurrency(charge.totalAmount, currency)}`}
              </>
            }
            value={formatCurrency(amount, currency)}
          />
        ))}
      </LedgerSection>
      <LedgerSection title="Payments" empty="No payments recorded.">
        {ledgerPayments(detail).map((payment) => (
          <LedgerLine
            key={payment.id}
            label={payment.paymentMethod.name}
            meta={
              <>
                <bdi>{formatShortDate(payment.receivedAt)}</bdi> · <bdi>{payment.status.toLowerCase()}</bdi>
              </>
            }
            value={`\u2212${formatCurrency(payment.amount, currency)}`}
          />
        ))}
      </LedgerSection>
    </div>
  );
}
