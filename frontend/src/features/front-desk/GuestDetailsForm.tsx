import { UserRound } from "lucide-react";
import { Field, TEXTAREA_CLASS } from "../../components/ui/field";
import { Input } from "../../components/ui/Input";
import { OptionSelect } from "../../components/ui/OptionSelect";
import type { Guest } from "../operations/operations-schemas";
import { formText as text } from "./desk-form";
import { FolioForm, type FolioActionRunner } from "./folio-form";
import { ID_TYPES } from "./NewReservationDialog";

export function GuestDetailsForm({ guest, onAction, saving }: { guest: Guest; onAction: FolioActionRunner; saving: boolean }) {
  const value = (field: keyof Guest) => {
    const member = guest[field];
    return typeof member === "string" ? member : "";
  };
  const idType = value("identificationType");
  const idTypes = ID_TYPES.some(([code]) => code === idType) ? ID_TYPES : [...ID_TYPES, [idType, idType] as const];
  return (
    <FolioForm
      title="Correct checked-in guest details"
      icon={UserRound}
      buttonText="Save guest details"
      saving={saving}
      onSubmit={(form) => {
        if (guest.id === undefined) return;
        const payload = Object.fromEntries(
          ["firstName", "lastName", "email", "phone", "alternatePhone", "identificationType", "identificationNumber", "address", "notes"].map(
            (name) => [name, text(form, name)],
          ),
        );
        void onAction({ kind: "UPDATE_GUEST", resourceId: guest.id, payload }, "Guest details updated and audit history recorded.");
      }}
    >
      <Field label="First name">
        <Input name="firstName" required minLength={2} defaultValue={value("firstName")} />
      </Field>
      <Field label="Last name">
        <Input name="lastName" required minLength={2} defaultValue={value("lastName")} />
      </Field>
      <Field label="Phone">
        <Input name="phone" type="tel" defaultValue={value("phone")} />
      </Field>
      <Field label="Alternate phone">
        <Input name="alternatePhone" type="tel" defaultValue={value("alternatePhone")} />
      </Field>
      <Field label="Email" className="sm:col-span-2">
        <Input name="email" type="email" defaultValue={value("email")} />
      </Field>
      <Field label="ID type">
        <OptionSelect name="identificationType" defaultValue={idType} options={idTypes} />
      </Field>
      <Field label="ID number">
        <Input name="identificationNumber" defaultValue={value("identificationNumber")} />
      </Field>
      <Field label="Address" className="sm:col-span-2">
        <Input name="address" defaultValue={value("address")} />
      </Field>
      <Field label="Notes" className="sm:col-span-2">
        <textarea name="notes" className={TEXTAREA_CLASS} defaultValue={value("notes")} />
      </Field>
    </FolioForm>
  );
}
