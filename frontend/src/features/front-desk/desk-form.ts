// What the front-desk forms share: reading a submitted field, the payment
// methods a clerk may take at the desk, and the choices their selects offer.
import type { SelectOption } from "../../components/ui/OptionSelect";
import type { FrontDeskPaymentMethod, Room } from "../operations/operations-schemas";

/** A submitted field's text, trimmed; "" when the form has no such field. */
export const formText = (form: FormData, name: string) => String(form.get(name) ?? "").trim();

/** Every method but a credit account, which is settled in the cloud ERP, never at the desk. */
export function deskPaymentMethods(methods: readonly FrontDeskPaymentMethod[]): FrontDeskPaymentMethod[] {
  return methods.filter((method) => method.type !== "CREDIT_ACCOUNT");
}

export const methodChoices = (methods: readonly FrontDeskPaymentMethod[]): SelectOption[] =>
  methods.map((method) => [method.id, method.name] as const);

export const roomChoice = (room: Room): SelectOption => [room.id, `Room ${room.number} · ${room.roomType.name}`] as const;
