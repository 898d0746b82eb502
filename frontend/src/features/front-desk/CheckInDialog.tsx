import { useState, type FormEvent } from "react";
import { Button } from "../../components/ui/Button";
import { FIELD_CLASS, Field, TEXTAREA_CLASS } from "../../components/ui/field";
import { formIsValid } from "../../components/ui/form-validity";
import { Input } from "../../components/ui/Input";
import type {
  FrontDeskActionInput,
  FrontDeskPaymentMethod,
  Reservation,
  Room,
} from "../operations/operations-schemas";
import { formatShortDate, fullName } from "./front-desk-format";

export interface CheckInDialogProps {
  reservation: Reservation;
  rooms: readonly Room[];
  paymentMethods: readonly FrontDeskPaymentMethod[];
  currency: string;
  error: string | null;
  saving: boolean;
  onSubmit: (action: FrontDeskActionInput) => void;
  onClose: () => void;
}

const text = (form: FormData, name: string) => String(form.get(name) ?? "").trim();

export function CheckInDialog({ reservation, rooms, paymentMethods, currency, error, saving, onSubmit, onClose }: CheckInDialogProps) {
  const [overrideRoomId, setOverrideRoomId] = useState("");
  const bookedIds = new Set(reservation.rooms.map((entry) => entry.room.id));
  const freeRooms = rooms.filter((room) => room.currentStatus === "AVAILABLE" && !bookedIds.has(room.id));
  const methods = paymentMethods.filter((method) => method.type !== "CREDIT_ACCOUNT");

  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (!formIsValid(event.currentTarget)) return;
    const form = new FormData(event.currentTarget);
    const payload: Record<string, unknown> = { reservationId: reservation.id, roomId: text(form, "roomId") };
    if (overrideRoomId !== "") payload.overrideRoomId = overrideRoomId;
    const reason = text(form, "roomOverrideReason");
    if (reason !== "") payload.roomOverrideReason = reason;
    const depositText = text(form, "depositAmount");
    const deposit = depositText === "" ? 0 : Number(depositText);
    if (deposit > 0) {
      payload.depositAmount = deposit;
      const method = text(form, "paymentMethodId");
      if (method !== "") payload.paymentMethodId = method;
    }
    const reference = text(form, "paymentReference");
    if (reference !== "") payload.paymentReference = reference;
    const notes = text(form, "notes");
    if (notes !== "") payload.notes = notes;
    onSubmit({ kind: "CHECK_IN", resourceId: reservation.id, payload });
  }

  return (
    <form aria-label="Check in guest" noValidate className="flex flex-col gap-4" onSubmit={submit}>
      <div className="rounded-md bg-muted px-3 py-2">
        <p className="text-sm font-medium">{fullName(reservation.primaryGuest)}</p>
        <p className="text-xs text-muted-foreground">
          {reservation.confirmationCode} · {formatShortDate(reservation.arrivalDate)} → {formatShortDate(reservation.departureDate)}
        </p>
      </div>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        <Field label="Booked room">
          <select
            name="roomId"
            required
            className={FIELD_CLASS}
            defaultValue={reservation.rooms.length === 1 ? (reservation.rooms[0]?.room.id ?? "") : ""}
          >
            <option value="">Select room</option>
            {reservation.rooms.map((entry) => (
              <option key={entry.room.id} value={entry.room.id}>
                Room {entry.room.number}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Room to assign at check-in">
          <select className={FIELD_CLASS} value={overrideRoomId} onChange={(e) => setOverrideRoomId(e.target.value)}>
            <option value="">Keep the booked room</option>
            {freeRooms.map((room) => (
              <option key={room.id} value={room.id}>
                Room {room.number} · {room.roomType.name}
              </option>
            ))}
          </select>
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
          <Input name="depositAmount" type="number" min={0} step={0.01} defaultValue={0} />
        </Field>
        <Field label="Payment method">
          <select name="paymentMethodId" className={FIELD_CLASS} defaultValue="">
            <option value="">No deposit</option>
            {methods.map((method) => (
              <option key={method.id} value={method.id}>
                {method.name}
              </option>
            ))}
          </select>
        </Field>
        <Field label="Payment reference">
          <textarea name="paymentReference" className={TEXTAREA_CLASS} />
        </Field>
        <Field label="Notes">
          <textarea name="notes" className={TEXTAREA_CLASS} />
        </Field>
      </div>
      {error !== null && (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={onClose}>
          Cancel
        </Button>
        <Button type="submit" disabled={saving || reservation.rooms.length === 0}>
          {saving ? "Checking in…" : "Complete check-in"}
        </Button>
      </div>
    </form>
  );
}
