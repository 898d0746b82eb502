import {
  BedDouble,
  Banknote,
  CalendarClock,
  HandCoins,
  LogOut,
  Plus,
  Receipt,
  Trash2,
  UserRound,
  type LucideIcon,
} from "lucide-react";
import { createContext, useContext, useState, type FormEvent, type ReactNode } from "react";
import { Button } from "../../components/ui/Button";
import { Field, TEXTAREA_CLASS } from "../../components/ui/field";
import { formIsValid } from "../../components/ui/form-validity";
import { Input } from "../../components/ui/Input";
import { OptionSelect } from "../../components/ui/OptionSelect";
import { dayKeyOf, localDayKey } from "../operations/calendar-days";
import type {
  FrontDeskActionInput,
  FrontDeskData,
  FrontDeskDetail,
  Guest,
  OwnerHouseApprover,
} from "../operations/operations-schemas";
import { deskPaymentMethods, formText as text, methodChoices, putFilled, putPaymentAndNotes, roomChoice } from "./desk-form";
import { isolate } from "../../lib/bidi";
import { amountStep, formatCurrency } from "./front-desk-format";
import { ID_TYPES } from "./NewReservationDialog";
import type { PendingReservation } from "./pending-reservations";
import { ownerHouseTransferConfirmed, ownerHouseTransferReference } from "./owner-house-transfer-reference";
import { transferDestinations } from "./room-availability";

/** One row of the payment form, known by the random id it was made with. */
type FolioTender = string;

/** Runs an action through the host; resolves true once the cloud has accepted it. */
export type FolioActionRunner = (action: FrontDeskActionInput, notice: string) => Promise<boolean>;

interface FolioFormProps {
  title: string;
  icon: LucideIcon;
  buttonText: string;
  saving: boolean;
  onSubmit: (form: FormData) => void;
  children: ReactNode;
  disabled?: boolean;
}

/**
 * Set while the outcome of an action the cloud did not confirm is still
 * unknown (the folio could not be read again): no form may be sent until the
 * folio shows whether the first attempt was posted.
 */
export const FolioLockContext = createContext(false);

/** The common frame: the page's own constraint checks run before the handler. */
export function FolioForm({ title, icon: Icon, buttonText, saving, onSubmit, children, disabled = false }: FolioFormProps) {
  const locked = useContext(FolioLockContext);
  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (saving || locked || disabled) return;
    if (!formIsValid(event.currentTarget)) return;
    onSubmit(new FormData(event.currentTarget));
  }
  return (
    <form aria-label={title} noValidate onSubmit={submit} className="flex flex-col gap-3 rounded-lg border p-4">
      <h3 className="flex items-center gap-2 text-sm font-semibold">
        <Icon className="size-4 text-muted-foreground" aria-hidden="true" />
        {title}
      </h3>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">{children}</div>
      <Button type="submit" className="w-full" disabled={saving || disabled || locked}>
        {saving ? "Confirming…" : buttonText}
      </Button>
    </form>
  );
}

const rawText = (form: FormData, name: string) => String(form.get(name) ?? "");

export function offeredPaymentMethods(detail: FrontDeskDetail) {
  return deskPaymentMethods(detail.paymentMethods);
}

const positiveOrZero = (value: number) => (Number.isFinite(value) && value > 0 ? value : 0);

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

export const MAX_TENDERS = 6;

// What the payment, charge and check-out forms work on.
type StayFormProps = {
  detail: FrontDeskDetail;
  stayId: string;
  currency: string;
  onAction: FolioActionRunner;
  saving: boolean;
};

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
