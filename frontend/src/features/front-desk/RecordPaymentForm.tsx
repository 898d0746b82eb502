import { Banknote, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { Button } from "../../components/ui/Button";
import { Field } from "../../components/ui/field";
import { Input } from "../../components/ui/Input";
import { OptionSelect } from "../../components/ui/OptionSelect";
import { formText as text, methodChoices } from "./desk-form";
import { FolioForm, offeredPaymentMethods, positiveOrZero, type StayFormProps } from "./folio-form";
import { amountStep } from "./front-desk-format";

/** One row of the payment form, known by the random id it was made with. */
type FolioTender = string;

export const MAX_TENDERS = 6;

export function RecordPaymentForm({
  detail,
  stayId,
  currency,
  onAction,
  saving,
}: StayFormProps) {
  const [tenders, setTenders] = useState<FolioTender[]>(() => [crypto.randomUUID()]);
  const methods = offeredPaymentMethods(detail);
  // The verified balance to its last digit: a 3-decimal currency is not cut to cents.
  const prefill = positiveOrZero(detail.summary.balance);
  const step = amountStep(currency, prefill);
  return (
    <FolioForm
      title="Record a confirmed payment"
      icon={Banknote}
      buttonText="Record payment"
      saving={saving}
      onSubmit={(form) => {
        const payments = tenders.map((key) => {
          const tender: Record<string, unknown> = {
            paymentMethodId: text(form, `method-${key}`),
            amount: Number(text(form, `amount-${key}`)),
          };
          const reference = text(form, `reference-${key}`);
          if (reference !== "") tender.reference = reference;
          return tender;
        });
        const [single] = payments;
        if (payments.length === 1 && single !== undefined) {
          void onAction({ kind: "RECORD_PAYMENT", resourceId: stayId, payload: single }, "Payment recorded and folio refreshed.");
        } else {
          void onAction(
            { kind: "RECORD_SPLIT_PAYMENT", resourceId: stayId, payload: { payments } },
            "Split payment recorded atomically and folio refreshed.",
          );
        }
      }}
    >
      {tenders.map((key, index) => (
        <fieldset key={key} className="grid grid-cols-1 gap-3 rounded-md border p-3 sm:col-span-2 sm:grid-cols-[1fr_1fr_1fr_auto]">
          <legend className="px-1 text-xs font-medium">Tender {index + 1}</legend>
          <Field label={`Amount (${currency})`}>
            <Input
              name={`amount-${key}`}
              type="number"
              step={step}
              min={0.01}
              required
              defaultValue={index === 0 ? prefill : 0}
            />
          </Field>
          <Field label="Method">
            <OptionSelect name={`method-${key}`} required defaultValue="" placeholder="Select method" options={methodChoices(methods)} />
          </Field>
          <Field label="Reference">
            <Input name={`reference-${key}`} />
          </Field>
          <Button
            variant="ghost"
            size="icon"
            className="self-end"
            aria-label={`Remove tender ${index + 1}`}
            disabled={tenders.length === 1}
            onClick={() => setTenders((current) => current.filter((entry) => entry !== key))}
          >
            <Trash2 aria-hidden="true" />
          </Button>
        </fieldset>
      ))}
      <div className="sm:col-span-2">
        <Button
          variant="outline"
          size="sm"
          disabled={tenders.length >= MAX_TENDERS}
          onClick={() => setTenders((current) => [...current, crypto.randomUUID()])}
        >
          <Plus aria-hidden="true" />
          Add payment method
        </Button>
      </div>
      {methods.length === 0 && (
        <p className="text-sm text-warning sm:col-span-2">
          No active payment method is available to this workstation. Configure one in the cloud ERP.
        </p>
      )}
    </FolioForm>
  );
}
