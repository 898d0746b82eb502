import { useState, type FormEvent } from "react";
import { DialogFormFoot } from "../../components/ui/DialogFormFoot";
import { Field, TEXTAREA_CLASS } from "../../components/ui/field";
import { formIsValid } from "../../components/ui/form-validity";
import { Input } from "../../components/ui/Input";
import { OptionSelect } from "../../components/ui/OptionSelect";
import type {
  FrontDeskActionInput,
  FrontDeskPaymentMethod,
  Reservation,
  Room,
} from "../operations/operations-schemas";
import { deskPaymentMethods, formText as text, methodChoices, putFilled, putPaymentAndNotes, roomChoice } from "./desk-form";
import { amountStep, formatShortDate, fullName } from "./front-desk-format";
import { isolate } from "../../lib/bidi";

export interface CheckInDialogProps {
  reservation: Reservation;
  /** The other rooms the guest may be given: free now and not held by another guest until the departure. */
  otherRooms: readonly Room[];
  paymentMethods: readonly FrontDeskPaymentMethod[];
  currency: string;
  error: string | null;
  saving: boolean;
  onSubmit: (action: FrontDeskActionInput) => void;
  onClose: () => void;
}

export function CheckInDialog({ reservation, otherRooms, paymentMethods, currency, error, saving, onSubmit, onClose }: CheckInDialogProps) {
  const [overrideRoomId, setOverrideRoomId] = useState("");
  const methods = deskPaymentMethods(paymentMethods);

  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (!formIsValid(event.currentTarget)) return;
    const form = new FormData(event.currentTarget);
    const payload: Record<string, unknown> = { reservationId: reservation.id, roomId: text(form, "roomId") };
    if (overrideRoomId !== "") payload.overrideRoomId = overrideRoomId;
    putFilled(payload, form, "roomOverrideReason");
    putPaymentAndNotes(payload, form, "depositAmount");
    onSubmit({ kind: "CHECK_IN", resourceId: reservation.id, payload });
  }

  return (
    <form aria-label="Check in guest" noValidate className="flex flex-col gap-4" onSubmit={submit}>
      <div className="rounded-md bg-muted px-3 py-2">
        <p className="text-sm font-medium wrap-anywhere">
          <bdi>{fullName(reservation.primaryGuest)}</bdi>
        </p>
        <p className="text-xs text-muted-foreground wrap-anywhere">
          <bdi>{reservation.confirmationCode}</bdi> · <bdi>{formatShortDate(reservation.arrivalDate)}</bdi> →{" "}
          <bdi>{formatShortDate(reservation.departureDate)}</bdi>
        </p>
      </div>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        <Field label="Booked room">
          <OptionSelect
            name="roomId"
            required
            defaultValue=""
            placeholder="Select room"
            options={reservation.rooms.map((entry) => [entry.room.id, `Room ${isolate(entry.room.number)}`] as const)}
          />
        </Field>
        <Field label="Room to assign at check-in">
          <OptionSelect
            value={overrideRoomId}
            onChange={(e) => setOverrideRoomId(e.target.value)}
            placeholder="Keep the booked room"
            options={otherRooms.map(roomChoice)}
          />
        </Field>
        <Field label="Room-change reason" className="sm:col-span-2">
          <Input
            name="roomOverrideReason"
            minLength={4}
            required={overrideRoomId !== ""}
            placeholder="Required when assigning a different room"
          />
        </Field>
        <Field label={`Deposit (${currency})`}>
          <Input name="depositAmount" type="number" min={0} step={amountStep(currency)} defaultValue={0} />
        </Field>
        <Field label="Payment method">
          <OptionSelect name="paymentMethodId" defaultValue="" placeholder="No deposit" options={methodChoices(methods)} />
        </Field>
        <Field label="Payment reference">
          <textarea name="paymentReference" className={TEXTAREA_CLASS} />
        </Field>
        <Field label="Notes">
          <textarea name="notes" className={TEXTAREA_CLASS} />
        </Field>
      </div>
      <DialogFormFoot
        error={error}
        onCancel={onClose}
        saving={saving}
        blocked={reservation.rooms.length === 0}
        submitText="Complete check-in"
        savingText="Checking in…"
      />
    </form>
  );
}
