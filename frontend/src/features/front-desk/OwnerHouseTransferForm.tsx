import { HandCoins } from "lucide-react";
import { useState } from "react";
import { Field } from "../../components/ui/field";
import { Input } from "../../components/ui/Input";
import { OptionSelect } from "../../components/ui/OptionSelect";
import { isolate } from "../../lib/bidi";
import type { OwnerHouseApprover } from "../operations/operations-schemas";
import { formText as text } from "./desk-form";
import { FolioForm, type FolioActionRunner } from "./folio-form";
import { formatCurrency } from "./front-desk-format";
import { ownerHouseTransferConfirmed, ownerHouseTransferReference } from "./owner-house-transfer-reference";

export const OWNER_HOUSE_CLASSIFICATIONS = [
  ["OWNER_CREDIT_PURCHASE", "Owner credit purchase"],
  ["OWNER_PERSONAL_CONSUMPTION", "Personal consumption"],
  ["OWNER_COMPLIMENTARY_GUEST", "Complimentary guest"],
  ["OWNER_BUSINESS_ENTERTAINMENT", "Business entertainment"],
  ["OWNER_AUTHORISED_DISCOUNT", "Authorised discount"],
] as const;

export function OwnerHouseTransferForm({
  approvers,
  balance,
  beneficiary,
  stayId,
  currency,
  currentUserId,
  onAction,
  saving,
}: {
  approvers: readonly OwnerHouseApprover[];
  balance: number;
  beneficiary: string;
  stayId: string;
  currency: string;
  currentUserId: string;
  onAction: FolioActionRunner;
  saving: boolean;
}) {
  const [classification, setClassification] = useState<string>("OWNER_CREDIT_PURCHASE");
  const [recoverable, setRecoverable] = useState(true);
  const offered = approvers.filter((approver) => approver.id !== currentUserId);

  function classify(value: string) {
    setClassification(value);
    if (value === "OWNER_CREDIT_PURCHASE") setRecoverable(true);
    else if (value !== "OWNER_PERSONAL_CONSUMPTION") setRecoverable(false);
  }

  return (
    <FolioForm
      title={`Transfer ${formatCurrency(balance, currency)} outstanding balance`}
      icon={HandCoins}
      buttonText="Transfer to Owner/MD"
      saving={saving}
      onSubmit={(form) => {
        const reference = ownerHouseTransferReference(stayId);
        void onAction(
          {
            kind: "OWNER_HOUSE_TRANSFER",
            resourceId: stayId,
            payload: {
              clientReference: reference,
              type: classification,
              beneficiary: text(form, "beneficiary"),
              purpose: text(form, "purpose"),
              approvalReference: text(form, "approvalReference"),
              approvedById: text(form, "approvedById"),
              recoverable,
            },
          },
          "Guest folio transferred to the Owner/MD House Account.",
        ).then((accepted) => {
          if (accepted) ownerHouseTransferConfirmed(stayId, reference);
        });
      }}
    >
      <Field label="Classification">
        <OptionSelect value={classification} onChange={(e) => classify(e.target.value)} options={OWNER_HOUSE_CLASSIFICATIONS} />
      </Field>
      <Field label="Beneficiary">
        <Input name="beneficiary" required minLength={2} defaultValue={beneficiary} />
      </Field>
      <Field label="Independent approver">
        <OptionSelect
          name="approvedById"
          required
          defaultValue=""
          placeholder="Select approver"
          options={offered.map((approver) => [approver.id, `${isolate(approver.firstName)} ${isolate(approver.lastName)}`] as const)}
        />
      </Field>
      <Field label="Approval reference">
        <Input name="approvalReference" required minLength={2} />
      </Field>
      <Field label="Purpose" className="sm:col-span-2">
        <Input name="purpose" required minLength={4} />
      </Field>
      {classification === "OWNER_PERSONAL_CONSUMPTION" && (
        <label className="flex items-center gap-2 text-sm sm:col-span-2">
          <input type="checkbox" checked={recoverable} onChange={(e) => setRecoverable(e.target.checked)} />
          Recover from Owner/MD
        </label>
      )}
      {offered.length === 0 && (
        <p className="text-sm text-destructive sm:col-span-2">No independent approver is available for this posting.</p>
      )}
    </FolioForm>
  );
}
