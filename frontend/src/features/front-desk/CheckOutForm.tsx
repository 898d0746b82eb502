import { LogOut } from "lucide-react";
import { Field } from "../../components/ui/field";
import { Input } from "../../components/ui/Input";
import { OptionSelect } from "../../components/ui/OptionSelect";
import { methodChoices, putPaymentAndNotes } from "./desk-form";
import { FolioForm, offeredPaymentMethods, positiveOrZero, type StayFormProps } from "./folio-form";
import { amountStep, formatCurrency } from "./front-desk-format";

export function CheckOutForm({
  detail,
  stayId,
  currency,
  onAction,
  saving,
}: StayFormProps) {
  const methods = offeredPaymentMethods(detail);
  const prefill = positiveOrZero(detail.summary.balance);
  return (
    <FolioForm
      title="Close this stay"
      icon={LogOut}
      buttonText="Settle and check out"
      saving={saving}
      onSubmit={(form) => {
        const payload: Record<string, unknown> = { stayId };
        putPaymentAndNotes(payload, form, "paymentAmount");
        void onAction({ kind: "CHECK_OUT", resourceId: stayId, payload }, "Guest checked out and room marked dirty.");
      }}
    >
      <p className="rounded-md bg-muted px-3 py-2 text-sm sm:col-span-2">
        Verified balance: <strong>{formatCurrency(detail.summary.balance, currency)}</strong>
      </p>
      <Field label="Payment amount">
        <Input name="paymentAmount" type="number" min={0} step={amountStep(currency, prefill)} defaultValue={prefill} />
      </Field>
      <Field label="Method">
        <OptionSelect name="paymentMethodId" defaultValue="" placeholder="Select method" options={methodChoices(methods)} />
      </Field>
      <Field label="Reference">
        <Input name="paymentReference" />
      </Field>
      <Field label="Notes">
        <Input name="notes" />
      </Field>
    </FolioForm>
  );
}
