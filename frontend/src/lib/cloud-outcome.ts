import type { CommandName } from "./command-names";

/**
 * What one command's outcome says about the cloud. IN_DOUBT: the change went
 * unconfirmed (queued, or sent without a usable answer), which an unreachable
 * cloud, a gateway's 5xx and a late answer all look like; only the health
 * probe can tell them apart, so it is asked at once.
 */
export type CloudOutcome = "UNREACHABLE" | "ANSWERED" | "UNKNOWN" | "IN_DOUBT";

/**
 * Codes the backend answers when a request could not reach the cloud, or
 * reached it without an answer: the transport's own, and those the areas put
 * in its place to say what the user should do about it.
 */
export const CLOUD_UNREACHABLE_CODES: ReadonlySet<string> = new Set([
  "DESKTOP_CLOUD_UNREACHABLE",
  "DESKTOP_POS_COMPLETION_REQUIRES_CLOUD",
  "DESKTOP_POS_VOID_REQUIRES_CLOUD",
  "DESKTOP_POS_CACHE_EMPTY",
  "DESKTOP_OPERATIONAL_CACHE_EMPTY",
]);

const FRONT_DESK_UNCONFIRMED_CODE = "DESKTOP_FRONT_DESK_REQUIRES_CLOUD";
/** The backend's words for a front-desk action that never left the workstation. */
export const FRONT_DESK_NOT_SENT_MESSAGE = "This confirmation needs a live cloud connection and was not saved.";

/**
 * Commands that always ask the cloud before they answer, so a success means
 * the cloud answered. The snapshot and submission commands tell it in their
 * reply instead (a saved copy, a queued change); the session, status, outbox
 * and printing commands may answer without the cloud and say nothing.
 */
const CLOUD_ONLY_COMMANDS: ReadonlySet<CommandName> = new Set<CommandName>([
  "load_front_desk_detail",
  "submit_front_desk_action",
  "load_pos_order_history",
  "complete_pos_order",
  "void_pos_order",
  "load_production_orders",
  "update_production_status",
  "load_owner_house",
  "settle_owner_house",
  "reverse_owner_house",
  "load_communication_staff",
  "load_communication_conversations",
  "load_communication_messages",
  "create_communication_conversation",
  "send_communication_message",
  "mark_communication_read",
]);

// Commands whose reply carries where its data came from, or what became of
// the change.
const SOURCE_COMMANDS: ReadonlySet<CommandName> = new Set<CommandName>(["load_operational_snapshot", "load_pos_bootstrap"]);
const SUBMISSION_COMMANDS: ReadonlySet<CommandName> = new Set<CommandName>(["submit_operational_mutation", "submit_pos_order"]);

const member = (value: unknown, key: string): unknown =>
  typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>)[key] : undefined;

export function outcomeOfReply(name: CommandName, reply: unknown): CloudOutcome {
  if (SOURCE_COMMANDS.has(name)) {
    const source = member(reply, "source");
    return source === "CACHE" ? "UNREACHABLE" : source === "CLOUD" ? "ANSWERED" : "UNKNOWN";
  }
  if (SUBMISSION_COMMANDS.has(name)) {
    // SYNCED and CONFLICT are the cloud's answers; QUEUED follows an
    // unreachable cloud as well as a 5xx or an unreadable answer.
    const state = member(reply, "state");
    return state === "QUEUED" ? "IN_DOUBT" : state === "SYNCED" || state === "CONFLICT" ? "ANSWERED" : "UNKNOWN";
  }
  return CLOUD_ONLY_COMMANDS.has(name) ? "ANSWERED" : "UNKNOWN";
}

/**
 * A failure: an unreachable code says so whatever the command; a code of the
 * cloud's own (not one of the workstation's "DESKTOP_" codes) is an answer.
 * A reply without a code or with an unreadable body says nothing: a gateway's
 * 502 or a network's sign-in page looks like that too.
 */
export function outcomeOfFailure(failure: unknown): CloudOutcome {
  const code = member(failure, "code");
  if (typeof code !== "string") return "UNKNOWN";
  if (CLOUD_UNREACHABLE_CODES.has(code)) return "UNREACHABLE";
  // A front-desk action that never left could not reach the cloud; one sent
  // and answered by nothing usable (no answer, a gateway's 5xx) is in doubt.
  if (code === FRONT_DESK_UNCONFIRMED_CODE) {
    return member(failure, "message") === FRONT_DESK_NOT_SENT_MESSAGE ? "UNREACHABLE" : "IN_DOUBT";
  }
  return code.startsWith("DESKTOP_") ? "UNKNOWN" : "ANSWERED";
}
