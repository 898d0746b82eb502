import { useMemo, useState, type FormEvent } from "react";
import { DialogFormFoot } from "../../components/ui/DialogFormFoot";
import { Field, TEXTAREA_CLASS } from "../../components/ui/field";
import { formIsValid } from "../../components/ui/form-validity";
import { Input } from "../../components/ui/Input";
import { OptionSelect } from "../../components/ui/OptionSelect";
import { mergeClassNames } from "../../lib/merge-class-names";
import { addDays, localDayKey, localMidnight } from "../operations/calendar-days";
import type { FrontDeskData } from "../operations/operations-schemas";
import { formText as text } from "./desk-form";
import { amountStep } from "./front-desk-format";
import type { PendingReservation, PendingRoom, ReservationPayload } from "./pending-reservations";
import { availableRooms } from "./room-availability";

export const ID_TYPES = [
  ["", "Not recorded"],
  ["NATIONAL_ID", "National ID"],
  ["PASSPORT", "Passport"],
  ["DRIVERS_LICENSE", "Driver licence"],
  ["VOTERS_CARD", "Voter card"],
] as const;

export interface NewReservationDialogProps {
  data: FrontDeskData;
  pendingReservations: readonly PendingReservation[];
  currency: string;
  error: string | null;
  saving: boolean;
  onSubmit: (payload: ReservationPayload) => void;
  onClose: () => void;
  now?: () => Date;
}

export function NewReservationDialog({
  data,
  pendingReservations,
  currency,
  error,
  saving,
  onSubmit,
  onClose,
  now = () => new Date(),
}: NewReservationDialogProps) {
  const [today] = useState(() => localDayKey(now()));
  const [arrival, setArrival] = useState(today);
  const [departure, setDeparture] = useState(() => addDays(today, 1));
  const [ticked, setTicked] = useState<string[]>([]);
  const numberFormat = new Intl.NumberFormat();

  const offered = useMemo(
    () => availableRooms(data, pendingReservations, arrival, departure),
    [data, pendingReservations, arrival, departure],
  );
  const tickedRooms = ticked.flatMap((id) => data.rooms.filter((room) => room.id === id));

  function changeArrival(value: string) {
    setArrival(value);
    if (value !== "" && value >= departure) setDeparture(addDays(value, 1));
    setTicked([]);
  }

  function changeDeparture(value: string) {
    setDeparture(value);
    setTicked([]);
  }

  function toggle(roomId: string) {
    setTicked((current) => (current.includes(roomId) ? current.filter((id) => id !== roomId) : [...current, roomId]));
  }

  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    const formElement = event.currentTarget;
    if (!formIsValid(formElement) || ticked.length === 0) return;
    const form = new FormData(formElement);
    const guest: ReservationPayload["guest"] = { firstName: text(form, "firstName"), lastName: text(form, "lastName") };
    const phone = text(form, "phone");
    const email = text(form, "email").toLowerCase();
    const identificationType = text(form, "identificationType");
    const identificationNumber = text(form, "identificationNumber");
    if (phone !== "") guest.phone = phone;
    if (email !== "") guest.email = email;
    if (identificationType !== "") guest.identificationType = identificationType;
    if (identificationNumber !== "") guest.identificationNumber = identificationNumber;
    const rooms: PendingRoom[] = tickedRooms.map((room) => ({
      roomId: room.id,
      adults: Number(form.get(`adults-${room.id}`)),
      children: Number(form.get(`children-${room.id}`)),
      nightlyRate: Number(form.get(`rate-${room.id}`)),
    }));
    const deposit = text(form, "depositRequired");
    const payload: ReservationPayload = {
      guest,
      rooms,
      arrivalDate: localMidnight(arrival).toISOString(),
      departureDate: localMidnight(departure).toISOString(),
      adults: rooms.reduce((sum, room) => sum + room.adults, 0),
      children: rooms.reduce((sum, room) => sum + room.children, 0),
      depositRequired: deposit === "" ? 0 : Number(deposit),
    };
    const specialRequests = text(form, "specialRequests");
    const internalNotes = text(form, "internalNotes");
    if (specialRequests !== "") payload.specialRequests = specialRequests;
    if (internalNotes !== "") payload.internalNotes = internalNotes;
    onSubmit(payload);
  }

  const baseRateOf = (rate: number | undefined) => (typeof rate === "number" && Number.isFinite(rate) ? rate : 0);

  return (
    <form aria-label="New reservation" noValidate className="flex flex-col gap-4" onSubmit={submit}>
      <p className="rounded-md border border-warning/30 bg-warning/10 px-3 py-2 text-sm text-warning">
        This workstation can accept the request without internet. Until it syncs, the printed document is an
        acknowledgement—not a guaranteed room confirmation.
      </p>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        <Field label="First name">
          <Input name="firstName" required minLength={2} autoComplete="off" autoFocus />
        </Field>
        <Field label="Last name">
          <Input name="lastName" required minLength={2} autoComplete="off" />
        </Field>
        <Field label="Phone">
          <Input name="phone" type="tel" required maxLength={32} autoComplete="off" />
        </Field>
        <Field label="Email">
          <Input name="email" type="email" autoComplete="off" />
        </Field>
        <Field label="ID type">
          <OptionSelect name="identificationType" defaultValue="" options={ID_TYPES} />
        </Field>
        <Field label="ID number">
          <Input name="identificationNumber" maxLength={100} autoComplete="off" />
        </Field>
        <Field label="Arrival">
          <Input type="date" name="arrival" required min={today} value={arrival} onChange={(e) => changeArrival(e.target.value)} />
        </Field>
        <Field label="Departure">
          <Input type="date" name="departure" required min={arrival} value={departure} onChange={(e) => changeDeparture(e.target.value)} />
        </Field>
      </div>
      <fieldset className="flex flex-col gap-2">
        <legend className="mb-2 text-sm font-medium">Rooms based on the last verified availability</legend>
        <div className="grid max-h-48 grid-cols-1 gap-2 overflow-y-auto pr-1 sm:grid-cols-2">
          {offered.map((room) => {
            const checked = ticked.includes(room.id);
            return (
              <label
                key={room.id}
                className={mergeClassNames(
                  "flex cursor-pointer items-start gap-3 rounded-md border px-3 py-2 text-sm focus-within:ring-3 focus-within:ring-ring/25",
                  checked && "border-primary ring-1 ring-primary",
                )}
              >
                <input type="checkbox" className="mt-1" checked={checked} onChange={() => toggle(room.id)} />
                <span>
                  <span className="block font-semibold">
                    Room <bdi>{room.number}</bdi>
                  </span>
                  {" "}
                  <span className="block text-xs text-muted-foreground">
                    <bdi>{room.roomType.name}</bdi> · <bdi>{currency}</bdi> {numberFormat.format(baseRateOf(room.roomType.baseRate))}/night
                  </span>
                </span>
              </label>
            );
          })}
        </div>
      </fieldset>
      {tickedRooms.map((room) => (
        <fieldset key={room.id} className="grid grid-cols-3 gap-3 rounded-md border p-3">
          <legend className="px-1 text-sm font-medium">
            Room <bdi>{room.number}</bdi>
          </legend>
          <Field label="Adults">
            <Input name={`adults-${room.id}`} type="number" min={1} step={1} required defaultValue={1} />
          </Field>
          <Field label="Children">
            <Input name={`children-${room.id}`} type="number" min={0} step={1} required defaultValue={0} />
          </Field>
          <Field label="Rate/night">
            <Input
              name={`rate-${room.id}`}
              type="number"
              min={0}
              step={amountStep(currency, baseRateOf(room.roomType.baseRate))}
              required
              defaultValue={baseRateOf(room.roomType.baseRate)}
            />
          </Field>
        </fieldset>
      ))}
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        <Field label="Deposit due">
          <Input name="depositRequired" type="number" min={0} step={amountStep(currency)} defaultValue={0} />
        </Field>
      </div>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
        <Field label="Guest requests">
          <textarea name="specialRequests" className={TEXTAREA_CLASS} />
        </Field>
        <Field label="Internal note">
          <textarea name="internalNotes" className={TEXTAREA_CLASS} />
        </Field>
      </div>
      <DialogFormFoot
        error={error}
        onCancel={onClose}
        saving={saving}
        blocked={ticked.length === 0}
        submitText="Save reservation"
        savingText="Saving reservation…"
      >
        {offered.length === 0 && (
          <p className="text-sm text-warning">No room is available in the saved property snapshot for these dates.</p>
        )}
      </DialogFormFoot>
    </form>
  );
}
