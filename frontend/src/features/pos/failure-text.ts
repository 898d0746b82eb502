import { REPLY_INVALID_CODE } from "../../lib/define-command";
import { DesktopAuthError } from "../../lib/desktop-auth-error";

/**
 * What a failed screen operation shows: the message of a fault raised in the
 * page itself (a reply of the wrong shape, a date that cannot be read), and
 * the operation's own sentence for every command error the backend answered.
 */
export function failureText(failure: unknown, fixedText: string): string {
  if (failure instanceof DesktopAuthError) return failure.code === REPLY_INVALID_CODE ? failure.message : fixedText;
  if (failure instanceof Error && failure.message !== "") return failure.message;
  return fixedText;
}

/**
 * The command's own message, word for word, for an operation whose outcome
 * may be unknown: the backend says what happened and what to check first
 * (a payment not confirmed, a void not confirmed), which a fixed sentence
 * would hide. Anything else gives the fixed text.
 */
export function commandFailureText(failure: unknown, fixedText: string): string {
  if (failure instanceof DesktopAuthError) return failure.message !== "" ? failure.message : fixedText;
  return failureText(failure, fixedText);
}

// Refusals made on this workstation before anything was sent: the cloud holds nothing of them.
const REFUSED_BEFORE_SENDING = new Set([
  "DESKTOP_POS_ORDER_INVALID",
  "DESKTOP_POS_COMPLETION_INVALID",
  "DESKTOP_POS_VOID_INVALID",
  "DESKTOP_PERMISSION_DENIED",
  "DESKTOP_AUTH_REQUIRED",
  "DESKTOP_LOCAL_ERROR",
]);

/**
 * Whether a failed command certainly changed nothing in the cloud. Any other
 * failure may hide a change the cloud made before its answer was lost, so the
 * screen reads the cloud again before offering the same step twice.
 */
export function certainlyNotApplied(failure: unknown): boolean {
  if (failure instanceof DesktopAuthError) return REFUSED_BEFORE_SENDING.has(failure.code);
  return false;
}
