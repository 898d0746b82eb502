import { Receipt } from "lucide-react";
import { Field } from "../../components/ui/field";
import { Input } from "../../components/ui/Input";
import { OptionSelect } from "../../components/ui/OptionSelect";
import { formText as text } from "./desk-form";
import { FolioForm, rawText, type StayFormProps } from "./folio-form";
import { amountStep } from "./front-desk-format";

export const CHARGE_TYPES = [
  ["OTHER", "Other"],
  ["ROOM", "Room"],
  ["FOOD", "Food"],
  ["BEVERAGE", "Beverage"],
  ["SERVICE", "Service"],
  ["TAX", "Tax"],
] as const;

export function PostChargeForm({ stayId, currency, onAction, saving }: Omit<StayFormProps, "detail">) {
  return (
    <FolioForm
      title="Post a folio charge"
      icon={Receipt}
      buttonText="Post charge"
      saving={saving}
      onSubmit={(form) =>
        void onAction(
          {
            kind: "ADD_CHARGE",
            resourceId: stayId,
            payload: {
              chargeType: text(form, "chargeType"),
              description: rawText(form, "description"),
              quantity: 1,
              unitPrice: Number(text(form, "unitPrice")),
            },
          },
          "Charge posted and folio refreshed.",
        )
      }
    >
      <Field label="Type">
        <OptionSelect name="chargeType" defaultValue="OTHER" options={CHARGE_TYPES} />
      </Field>
      <Field label={`Amount (${currency})`}>
        <Input name="unitPrice" type="number" min={0} step={amountStep(currency)} required />
      </Field>
      <Field label="Description" className="sm:col-span-2">
        <Input name="description" required />
      </Field>
    </FolioForm>
  );
}
