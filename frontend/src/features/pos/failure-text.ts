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
