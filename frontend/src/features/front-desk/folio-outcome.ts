// What the front desk knows after an action the cloud did not confirm. A
// request that was sent may have been applied although no answer came back
// (a time-out after sending, a gateway failing after the cloud committed), or
// may still be applied later, so the screen reads the folio again and says
// only what that read shows.
import { isolate } from "../../lib/bidi";
import { FRONT_DESK_NOT_SENT_MESSAGE } from "../../lib/cloud-outcome";
import type { FrontDeskActionInput, FrontDeskDetail } from "../operations/operations-schemas";
import { formatCurrency } from "./front-desk-format";

/** The backend's answer for a request that never left the workstation. */
export const NOT_SENT_MESSAGE = FRONT_DESK_NOT_SENT_MESSAGE;

// Refusals made on this workstation before anything was sent.
const REFUSED_BEFORE_SENDING = new Set([
  "DESKTOP_FRONT_DESK_INVALID",
  "DESKTOP_PERMISSION_DENIED",
  "DESKTOP_AUTH_REQUIRED",
  "DESKTOP_LOCAL_ERROR",
]);

function member(failure: unknown, name: "code" | "message"): string | null {
  if (typeof failure !== "object" || failure === null) return null;
  const value = (failure as Record<string, unknown>)[name];
  return typeof value === "string" ? value : null;
}

/**
 * Whether a failed action certainly changed nothing in the cloud: refused on
 * this workstation, or never sent. Any other failure may hide an applied
 * change, the cloud's own refusals included (a gateway's 5xx cannot be told
 * from them here), and is checked by reading the cloud again.
 */
export function certainlyNotApplied(failure: unknown): boolean {
  const code = member(failure, "code");
  if (code === null) return !(typeof failure === "object" && failure !== null);
  return REFUSED_BEFORE_SENDING.has(code) || member(failure, "message") === NOT_SENT_MESSAGE;
}

/** A refusal in the cloud's own words (its own code): definite, nothing was applied. */
export function refusedByCloud(failure: unknown): boolean {
  const code = member(failure, "code");
  return code !== null && code !== "" && !code.startsWith("DESKTOP_");
}

/** Actions that add a line to the folio, which a second send would add again. */
export type FolioLineAction = "RECORD_PAYMENT" | "RECORD_SPLIT_PAYMENT" | "ADD_CHARGE";

export function addsFolioLine(action: FrontDeskActionInput): action is FrontDeskActionInput & { kind: FolioLineAction } {
  return action.kind === "RECORD_PAYMENT" || action.kind === "RECORD_SPLIT_PAYMENT" || action.kind === "ADD_CHARGE";
}

// Amounts compared in millionths: exact for any currency's minor unit (a
// 3-decimal total is not rounded to cents), blind to binary float noise.
const units = (value: unknown) => Math.round(Number(value) * 1_000_000);

function folioLines(detail: FrontDeskDetail) {
  const folios = detail.summary.stay.folios;
  return {
    charges: folios.flatMap((folio) => folio.charges),
    payments: folios.flatMap((folio) => folio.payments),
  };
}

function tendersOf(action: FrontDeskActionInput): { amount: number; method: string }[] {
  const payload = action.payload as Record<string, unknown>;
  const list = action.kind === "RECORD_SPLIT_PAYMENT" && Array.isArray(payload.payments) ? payload.payments : [payload];
  return list.map((entry) => {
    const tender = (typeof entry === "object" && entry !== null ? entry : {}) as Record<string, unknown>;
    return { amount: units(tender.amount), method: String(tender.paymentMethodId ?? "") };
  });
}

/**
 * Whether the lines an action would add are on the folio read after it and
 * were not on the one read before: every tender of a payment as a new payment
 * of that amount by that method, or the charge as a new charge of that
 * description and amount.
 */
export function linePosted(action: FrontDeskActionInput, before: FrontDeskDetail, after: FrontDeskDetail): boolean {
  const known = folioLines(before);
  const now = folioLines(after);
  if (action.kind === "ADD_CHARGE") {
    const payload = action.payload as Record<string, unknown>;
    const seen = new Set(known.charges.map((charge) => charge.id));
    return now.charges.some(
      (charge) =>
        !seen.has(charge.id) &&
        charge.description === payload.description &&
        units(charge.totalAmount) === units(Number(payload.unitPrice) * Number(payload.quantity ?? 1)),
    );
  }
  const seen = new Set(known.payments.map((payment) => payment.id));
  const fresh = now.payments.filter((payment) => !seen.has(payment.id));
  const methodName = (id: string) => after.paymentMethods.find((method) => method.id === id)?.name ?? before.paymentMethods.find((method) => method.id === id)?.name;
  return tendersOf(action).every((tender) => {
    const name = methodName(tender.method);
    const index = fresh.findIndex(
      (payment) => units(payment.amount) === tender.amount && (name === undefined || payment.paymentMethod.name === name),
    );
    if (index < 0) return false;
    fresh.splice(index, 1);
    return true;
  });
}

const lineNoun = (action: FrontDeskActionInput & { kind: FolioLineAction }) =>
  action.kind === "ADD_CHARGE" ? "charge" : action.kind === "RECORD_SPLIT_PAYMENT" ? "split payment" : "payment";

function lineName(action: FrontDeskActionInput & { kind: FolioLineAction }, currency: string): string {
  const payload = action.payload as Record<string, unknown>;
  if (action.kind === "ADD_CHARGE") {
    return `The charge "${isolate(String(payload.description))}" of ${formatCurrency(Number(payload.unitPrice), currency)}`;
  }
  const total = tendersOf(action).reduce((sum, tender) => sum + tender.amount, 0) / 1_000_000;
  return `The ${lineNoun(action)} of ${formatCurrency(total, currency)}`;
}

/**
 * What the folio read again says about an unconfirmed line: posted, or not
 * there yet. Not there is not "not posted": the request may still be applied,
 * and pressing again sends it under the same reference, which the cloud
 * records once.
 */
export function lineVerdictText(action: FrontDeskActionInput & { kind: FolioLineAction }, posted: boolean, currency: string): string {
  return posted
    ? `${lineName(action, currency)} is on the folio just read from the cloud: it was posted. Do not post it again.`
    : `${lineName(action, currency)} is not on the folio yet: the cloud may still post it. Pressing again sends the same ${lineNoun(action)}, which the cloud records once.`;
}

/** The folio could not be read again: nothing may be sent until it can. */
export const FOLIO_UNREAD_TEXT =
  "The folio could not be read again from the cloud, so it is not known whether this was posted. Reload the folio before trying again.";
