import { z } from "zod";
import type { CommandName } from "./command-names";
import { DesktopAuthError, commandErrorSchema } from "./desktop-auth-error";
import { invokeCommand } from "./invoke-command";
import { outcomeOfFailure, outcomeOfReply, type CloudOutcome } from "./cloud-outcome";
import { API_BASE_URL } from "./api-base-url";
import { probeCloudAfterDoubt } from "./cloud-health";
import { cloudRequestTicket, reportCloudAnswered, reportCloudUnreachable } from "./cloud-state";
import { replyProblemText } from "./reply-problem";

/** Code of a failure the backend gave as bare text (printing, status, decoding). */
export const COMMAND_FAILED_CODE = "DESKTOP_COMMAND_FAILED";
/** Code of a reply that does not have the shape the page expects. */
export const REPLY_INVALID_CODE = "DESKTOP_REPLY_INVALID";
const UNKNOWN_FAILURE_MESSAGE = "The desktop command could not be completed.";

export interface CommandDeclaration<Args extends z.ZodType, Reply extends z.ZodType> {
  name: CommandName;
  /** The arguments as the backend decodes them (camel-case keys). */
  args: Args;
  /** The reply as the page uses it; every reply is parsed before use. */
  reply: Reply;
  /**
   * How a failure reaches the caller. Every new command keeps the default
   * (toCommandError); the session and status wrappers keep the forms their
   * screens were built on.
   */
  mapFailure?: (failure: unknown) => unknown;
}

/**
 * Turns whatever a command call rejected with into one DesktopAuthError: the
 * backend's {code, message} record as it is, its bare-text errors under
 * COMMAND_FAILED_CODE, a reply of the wrong shape under REPLY_INVALID_CODE
 * with one short sentence naming its first problem, which the screens show
 * as it is.
 */
export function toCommandError(failure: unknown): DesktopAuthError {
  if (failure instanceof DesktopAuthError) return failure;
  const record = commandErrorSchema.safeParse(failure);
  if (record.success) return new DesktopAuthError(record.data.code, record.data.message);
  if (typeof failure === "string" && failure.trim() !== "") return new DesktopAuthError(COMMAND_FAILED_CODE, failure);
  if (failure instanceof z.ZodError) return new DesktopAuthError(REPLY_INVALID_CODE, replyProblemText(failure));
  return new DesktopAuthError(COMMAND_FAILED_CODE, UNKNOWN_FAILURE_MESSAGE);
}

/**
 * Declares one backend command: the returned function checks its arguments,
 * calls the command, parses the reply with its schema and, by default, fails
 * only with a DesktopAuthError.
 */
export function defineCommand<Args extends z.ZodType, Reply extends z.ZodType>(
  declaration: CommandDeclaration<Args, Reply>,
): (args: z.input<Args>) => Promise<z.output<Reply>> {
  return async (args) => {
    try {
      const checked = declaration.args.parse(args) as object;
      const ticket = cloudRequestTicket();
      const started = performance.now();
      let reply: unknown;
      try {
        reply = await invokeCommand(declaration.name, checked);
      } catch (failure) {
        tellCloudState(outcomeOfFailure(failure), ticket, started);
        throw failure;
      }
      tellCloudState(outcomeOfReply(declaration.name, reply), ticket, started);
      return declaration.reply.parse(reply);
    } catch (failure) {
      throw (declaration.mapFailure ?? toCommandError)(failure);
    }
  };
}

/** Feeds what a command learnt about the cloud to the shared health record. */
function tellCloudState(outcome: CloudOutcome, ticket: number, started: number): void {
  const elapsed = performance.now() - started;
  if (outcome === "UNREACHABLE") reportCloudUnreachable(ticket, elapsed);
  else if (outcome === "ANSWERED") reportCloudAnswered(ticket, elapsed);
  else if (outcome === "IN_DOUBT") probeCloudAfterDoubt(API_BASE_URL);
}

/** The argument schema of a command that takes none. */
export const noArguments = z.object({}).strict();
