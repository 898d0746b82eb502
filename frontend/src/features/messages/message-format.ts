import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { REPLY_INVALID_CODE } from "../../lib/define-command";
import type { StaffMember } from "./communication-commands";

export const CONVERSATION_POLL_MS = 10_000;
export const MESSAGE_POLL_MS = 5_000;

export function staffName(member: Pick<StaffMember, "firstName" | "lastName">): string {
  return `${member.firstName} ${member.lastName}`;
}

const TIME_FORMAT = new Intl.DateTimeFormat("en-NG", {
  day: "numeric",
  month: "short",
  hour: "numeric",
  minute: "2-digit",
});

export function formatMessageTime(createdAt: string): string {
  return TIME_FORMAT.format(new Date(createdAt));
}

/**
 * An answer the screen cannot read says why; the backend's refusals show the
 * screen's fixed sentence for what was being done.
 */
export function messagesErrorText(failure: unknown, fixed: string): string {
  if (failure instanceof DesktopAuthError) {
    return failure.code === REPLY_INVALID_CODE && failure.message !== "" ? failure.message : fixed;
  }
  if (failure instanceof Error && failure.message !== "") return failure.message;
  return fixed;
}
