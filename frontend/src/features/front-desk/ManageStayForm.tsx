import { BedDouble, CalendarClock } from "lucide-react";
import { Field } from "../../components/ui/field";
import { Input } from "../../components/ui/Input";
import { OptionSelect } from "../../components/ui/OptionSelect";
import { dayKeyOf, localDayKey } from "../operations/calendar-days";
import type { FrontDeskData } from "../operations/operations-schemas";
import { formText as text, putFilled, roomChoice } from "./desk-form";
import { FolioForm, rawText, type FolioActionRunner } from "./folio-form";
import type { PendingReservation } from "./pending-reservations";
import { transferDestinations } from "./room-availability";

export function ManageStayForm({
  data,
  pending = [],
  stayId,
  departure,
  roomId,
  onAction,
  saving,
}: {
  data: FrontDeskData;
  pending?: readonly PendingReservation[];
  stayId: string;
  departure: string;
  roomId: string;
  onAction: FolioActionRunner;
  saving: boolean;
}) {
  // The stay's own calendar day of departure, whatever the workstation's zone.
  const earliest = dayKeyOf(departure);
  const destinations = transferDestinations(data, pending, stayId, roomId, localDayKey(new Date()), earliest);
  return (
    <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
      <FolioForm
        title="Extend departure"
        icon={CalendarClock}
        buttonText="Extend stay"
        saving={saving}
        onSubmit={(form) => {
          const payload: Record<string, unknown> = { departureDate: text(form, "departureDate") };
          putFilled(payload, form, "reason");
          void onAction({ kind: "EXTEND_STAY", resourceId: stayId, payload }, "Stay departure updated.");
        }}
      >
        <Field label="New departure">
          <Input name="departureDate" type="date" required min={earliest === "" ? undefined : earliest} />
        </Field>
        <Field label="Reason">
          <Input name="reason" />
        </Field>
      </FolioForm>
      <FolioForm
        title="Transfer room"
        icon={BedDouble}
        buttonText="Transfer room"
        saving={saving}
        onSubmit={(form) =>
          void onAction(
            { kind: "TRANSFER_ROOM", resourceId: stayId, payload: { roomId: text(form, "roomId"), reason: rawText(form, "reason") } },
            "Guest transferred and room board refreshed.",
          )
        }
      >
        <Field label="Destination">
          <OptionSelect
            name="roomId"
            required
            defaultValue=""
            placeholder="Select available room"
            options={destinations.map(roomChoice)}
          />
        </Field>
        <Field label="Reason">
          <Input name="reason" required minLength={4} />
        </Field>
      </FolioForm>
    </div>
  );
}
