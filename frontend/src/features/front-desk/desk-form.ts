// What the front-desk forms share: reading a submitted field, the payment
// methods a clerk may take at the desk, and the choices their selects offer.
import type { SelectOption } from "../../components/ui/OptionSelect";
import { isolate } from "../../lib/bidi";
import type { FrontDeskPaymentMethod, Room } from "../operations/operations-schemas";

/** A submitted field's text, trimmed; "" when the form has no such field. */
export const formText = (form: FormData, name: string) => String(form.get(name) ?? "").trim();

/** Sets `payload[key]` to the field's text when the clerk filled it in; an empty field sends nothing. */
export function putFilled(payload: Record<string, unknown>, form: FormData, name: string, key = name) {
  const value = formText(form, name);
  if (value !== "") payload[key] = value;
}

/**
 * What check-in and check-out take with them: the amount in `amountField`
 * (sent under the same name) with its payment method only when it is above
 * zero, then any payment reference and notes.
 */
export function putPaymentAndNotes(payload: Record<string, unknown>, form: FormData, amountField: string) {
  const amountText = formText(form, amountField);
  const amount = amountText === "" ? 0 : Number(amountText);
  if (amount > 0) {
    payload[amountField] = amount;
    putFilled(payload, form, "paymentMethodId");
  }
  putFilled(payload, form, "paymentReference");
  putFilled(payload, form, "notes");
}

/** Every method but a credit account, which is settled in the cloud ERP, never at the desk. */
export function deskPaymentMethods(methods: readonly FrontDeskPaymentMethod[]): FrontDeskPaymentMethod[] {
  return methods.filter((method) => method.type !== "CREDIT_ACCOUNT");
}

export const methodChoices = (methods: readonly FrontDeskPaymentMethod[]): SelectOption[] =>
  methods.map((method) => [method.id, method.name] as const);

export const roomChoice = (room: Room): SelectOption =>
  [room.id, `Room ${isolate(room.number)} · ${isolate(room.roomType.name)}`] as const;
