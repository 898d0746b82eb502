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

/** What the backend answers a completion that never left the workstation: the order is still open. */
export const COMPLETION_NOT_SENT_MESSAGE =
  "Payment and room posting require the cloud. The order is still open; reconnect and try again.";

/**
 * Whether a completion certainly never reached the cloud. The backend gives
 * the same code to one sent and not answered, which may have taken the
 * payment; only its words tell the two apart.
 */
export function completionNeverSent(failure: unknown): boolean {
  return (
    failure instanceof DesktopAuthError &&
    failure.code === "DESKTOP_POS_COMPLETION_REQUIRES_CLOUD" &&
    failure.message === COMPLETION_NOT_SENT_MESSAGE
  );
}

/** The longest void reason the backend takes, in UTF-8 bytes before trimming. */
export const VOID_REASON_MAX_BYTES = 500;
export const VOID_REASON_TOO_LONG = "The reason is too long to send. Shorten it and try again.";

/** Whether a reason is over the backend's limit: 500 letters that are not all ASCII can be. */
export function voidReasonTooLong(reason: string): boolean {
  return new TextEncoder().encode(reason).length > VOID_REASON_MAX_BYTES;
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
