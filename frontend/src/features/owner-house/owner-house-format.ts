import { changeFailureText } from "../../lib/change-failure";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { REPLY_INVALID_CODE } from "../../lib/define-command";

export const OWNER_HOUSE_FAILURE = "The Owner/MD House Account action could not be completed.";

/** The UTC year and month now, as 2025-07. */
export function currentUtcMonth(now: Date = new Date()): string {
  return now.toISOString().slice(0, 7);
}

/** The UTC date now, as 2025-07-14. */
export function currentUtcDate(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

export function newSettlementReference(): string {
  return `desktop-owner-${crypto.randomUUID()}`;
}

/**
 * A statement the screen cannot read says why; every other failure, the
 * backend's refusals included, shows the one fixed sentence.
 */
export function ownerHouseErrorText(failure: unknown): string {
  if (failure instanceof DesktopAuthError) {
    return failure.code === REPLY_INVALID_CODE && failure.message !== "" ? failure.message : OWNER_HOUSE_FAILURE;
  }
  if (failure instanceof Error && failure.message !== "") return failure.message;
  return OWNER_HOUSE_FAILURE;
}

/**
 * What a failed settlement or reversal shows: the fixed sentence for a
 * refusal; the command's own words when the cloud was away or its answer was
 * lost ("not confirmed" and "already reversed" must not read alike).
 */
export function actionErrorText(failure: unknown): string {
  return changeFailureText(failure, OWNER_HOUSE_FAILURE);
}

// Refusals made on this workstation before anything was sent.
const REFUSED_BEFORE_SENDING = new Set(["DESKTOP_PERMISSION_DENIED", "DESKTOP_AUTH_REQUIRED", "DESKTOP_LOCAL_ERROR"]);

/** Whether a failed reversal certainly left the cloud unchanged. */
export function reversalCertainlyRefused(failure: unknown): boolean {
  if (failure instanceof DesktopAuthError) return REFUSED_BEFORE_SENDING.has(failure.code) || failure.code.endsWith("_INVALID");
  return false;
}

export function formatMoney(currency: string, amount: number): string {
  try {
    return new Intl.NumberFormat(undefined, { style: "currency", currency, maximumFractionDigits: 2 }).format(amount);
  } catch {
    // A code the engine does not know still shows the amount.
    return `${currency} ${amount.toFixed(2)}`;
  }
}

/** "ROOM_CHARGE" shown as "ROOM CHARGE". */
export function spaced(text: string): string {
  return text.replaceAll("_", " ");
}
