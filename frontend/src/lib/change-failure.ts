import { REPLY_INVALID_CODE } from "./define-command";
import { DesktopAuthError } from "./desktop-auth-error";

// Codes under which the backend says a change never reached the cloud or got
// no readable answer from it; whether the cloud holds it is not known.
const OUTCOME_OPEN_CODES: ReadonlySet<string> = new Set([
  "DESKTOP_CLOUD_UNREACHABLE",
  "DESKTOP_API_REQUEST_FAILED",
  "DESKTOP_API_RESPONSE_INVALID",
  REPLY_INVALID_CODE,
]);

/**
 * Whether a failed change was definitely refused: by this workstation before
 * sending, or by the cloud's own answer. Otherwise the cloud was away, or
 * answered with a failure of its own or nothing readable, and only a fresh
 * read tells whether the change was made. The backend words those cases to
 * say so ("…was not confirmed…", "…requires the cloud…"), whatever the code
 * (a failing server keeps its own).
 */
export function definitelyRefused(failure: unknown): boolean {
  if (!(failure instanceof DesktopAuthError)) return true;
  if (OUTCOME_OPEN_CODES.has(failure.code)) return false;
  if (failure.code.endsWith("_REQUIRES_CLOUD") || failure.code.endsWith("_UNCONFIRMED")) return false;
  return !/\bnot confirmed\b/i.test(failure.message);
}

/**
 * What a failed change shows: the screen's fixed sentence for a definite
 * refusal, and the command's own words when the cloud was away or its answer
 * was lost, which say what to do or check before trying again.
 */
export function changeFailureText(failure: unknown, fixedText: string): string {
  if (definitelyRefused(failure)) return fixedText;
  return failure instanceof DesktopAuthError && failure.message !== "" ? failure.message : fixedText;
}
