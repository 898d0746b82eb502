// The client reference of a folio payment, split payment or charge. A line
// the cloud may have posted without saying so (no answer, a gateway's 5xx)
// goes again under the same reference, which the cloud records once; it is
// kept per stay and form until the cloud confirms or refuses the line or the
// clerk sends something else from that form. It lives outside the screens so
// that leaving the section, the folio or the front desk and coming back keeps
// it.
import type { FrontDeskActionInput } from "../operations/operations-schemas";

type LineForm = "PAYMENT" | "CHARGE";

interface KeptReference {
  signature: string;
  reference: string;
}

const kept = new Map<string, KeptReference>();

function formOf(action: FrontDeskActionInput): LineForm | null {
  switch (action.kind) {
    case "RECORD_PAYMENT":
    case "RECORD_SPLIT_PAYMENT":
      return "PAYMENT";
    case "ADD_CHARGE":
      return "CHARGE";
    default:
      return null;
  }
}

const keyOf = (action: FrontDeskActionInput, form: LineForm) => `${form}\u0000${action.resourceId}`;

/** What the clerk sent, without the reference: the same form sent again has the same signature. */
function signatureOf(action: FrontDeskActionInput): string {
  const { clientReference: _reference, ...payload } = action.payload;
  return JSON.stringify([action.kind, action.resourceId, payload]);
}

/**
 * The action with its client reference: the one kept for this stay's form
 * when the same line is sent again, else a fresh one. Actions that add no
 * folio line are returned as they are.
 */
export function withLineReference(action: FrontDeskActionInput): FrontDeskActionInput {
  const form = formOf(action);
  if (form === null) return action;
  const key = keyOf(action, form);
  const signature = signatureOf(action);
  let entry = kept.get(key);
  if (entry === undefined || entry.signature !== signature) {
    entry = { signature, reference: crypto.randomUUID() };
    kept.set(key, entry);
  }
  return { ...action, payload: { ...action.payload, clientReference: entry.reference } };
}

/** The cloud confirmed or refused the line: the next one from that form is new. */
export function lineSettled(action: FrontDeskActionInput): void {
  const form = formOf(action);
  if (form === null) return;
  const key = keyOf(action, form);
  if (kept.get(key)?.reference === action.payload.clientReference) kept.delete(key);
}

/** Forgets every kept reference (tests share one module instance). */
export function forgetLineReferences(): void {
  kept.clear();
}
