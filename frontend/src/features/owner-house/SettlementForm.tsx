import { useRef, useState, type FormEvent } from "react";
import { DialogFormFoot } from "../../components/ui/DialogFormFoot";
import { Input } from "../../components/ui/Input";
import type { OwnerHouseApprover, OwnerHouseSettlement, SettlementAccount } from "./owner-house-commands";
import { definitelyRefused } from "../../lib/change-failure";
import { isolateText } from "../../lib/bidi-text";
import { actionErrorText, currentUtcDate, newSettlementReference } from "./owner-house-format";

export interface SettlementFormProps {
  accounts: SettlementAccount[];
  approvers: OwnerHouseApprover[];
  /** The outstanding balance: nothing above it can be settled. */
  maximum: number;
  onSubmit: (settlement: OwnerHouseSettlement) => Promise<void>;
  onCancel: () => void;
}

const SELECT_CLASSES =
  "h-10 w-full rounded-md border border-input bg-background px-3 text-sm outline-none focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/20";

function Field({ label, htmlFor, children }: { label: string; htmlFor: string; children: React.ReactNode }) {
  return (
    <div className="grid gap-1.5">
      <label htmlFor={htmlFor} className="text-xs font-medium text-muted-foreground">
        {label}
      </label>
      {children}
    </div>
  );
}

export function SettlementForm({ accounts, approvers, maximum, onSubmit, onCancel }: SettlementFormProps) {
  // The reference of a settlement sent without a definite answer, with the
  // entries it carried: pressing again with the same entries is the same
  // settlement to the cloud, never a second one. Changed entries, or a
  // definite answer, make the next press a new settlement.
  const unconfirmed = useRef<{ reference: string; entries: string } | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const today = currentUtcDate();

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (saving) return;
    const data = new FormData(event.currentTarget);
    const text = (name: string) => String(data.get(name) ?? "");
    const settlement: Omit<OwnerHouseSettlement, "clientReference"> = {
      beneficiary: text("beneficiary"),
      amount: Number(text("amount")),
      paymentAccountId: text("paymentAccountId"),
      settlementReference: text("settlementReference"),
      purpose: text("purpose"),
      approvalReference: text("approvalReference"),
      approvedById: text("approvedById"),
      transactionDate: text("transactionDate"),
    };
    const entries = JSON.stringify(settlement);
    const kept = unconfirmed.current;
    const clientReference = kept !== null && kept.entries === entries ? kept.reference : newSettlementReference();
    unconfirmed.current = { reference: clientReference, entries };
    setSaving(true);
    setError(null);
    try {
      await onSubmit({ clientReference, ...settlement });
      unconfirmed.current = null;
    } catch (failure) {
      if (definitelyRefused(failure)) unconfirmed.current = null;
      setError(actionErrorText(failure));
    } finally {
      setSaving(false);
    }
  }

  return (
    <form
      aria-labelledby="settlement-title"
      className="grid gap-4 rounded-lg border bg-card p-5 text-card-foreground"
      onSubmit={(event) => void submit(event)}
    >
      <div>
        <h2 id="settlement-title" className="text-sm font-semibold">
          Record Owner settlement
        </h2>
        <p className="text-xs text-muted-foreground">
          Debit the selected cash or bank account and reduce Due from Owner/MD.
        </p>
      </div>
      <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
        <Field label="Beneficiary" htmlFor="settlement-beneficiary">
          <Input id="settlement-beneficiary" name="beneficiary" defaultValue="Owner/MD" required minLength={2} />
        </Field>
        <Field label="Date" htmlFor="settlement-date">
          <Input id="settlement-date" name="transactionDate" type="date" defaultValue={today} max={today} required />
        </Field>
        <Field label="Amount" htmlFor="settlement-amount">
          <Input
            id="settlement-amount"
            name="amount"
            type="number"
            required
            min="0.01"
            max={String(maximum)}
            step="0.01"
            inputMode="decimal"
          />
        </Field>
        <Field label="Received into" htmlFor="settlement-account">
          <select id="settlement-account" name="paymentAccountId" required defaultValue="" className={SELECT_CLASSES}>
            <option value="">Select account</option>
            {accounts.map((account) => (
              <option key={account.id} value={account.id}>
                {`${isolateText(account.code)} · ${isolateText(account.name)}`}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Settlement reference" htmlFor="settlement-reference">
          <Input id="settlement-reference" name="settlementReference" required minLength={2} />
        </Field>
        <Field label="Approved by" htmlFor="settlement-approver">
          <select id="settlement-approver" name="approvedById" required defaultValue="" className={SELECT_CLASSES}>
            <option value="">Select independent approver</option>
            {approvers.map((approver) => (
              <option key={approver.id} value={approver.id}>
                {isolateText(`${approver.firstName} ${approver.lastName}`)}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Approval reference" htmlFor="settlement-approval">
          <Input id="settlement-approval" name="approvalReference" required minLength={2} />
        </Field>
        <Field label="Purpose" htmlFor="settlement-purpose">
          <Input
            id="settlement-purpose"
            name="purpose"
            defaultValue="Owner House Account settlement"
            required
            minLength={3}
          />
        </Field>
      </div>
      <DialogFormFoot
        error={error}
        onCancel={onCancel}
        saving={saving}
        blocked={approvers.length === 0 || maximum <= 0}
        submitText="Post settlement"
        savingText="Posting…"
      />
    </form>
  );
}
