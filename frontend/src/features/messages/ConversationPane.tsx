import { ArrowLeft, LoaderCircle, MessageSquare, Send, Users } from "lucide-react";
import type { KeyboardEvent } from "react";
import { Button } from "../../components/ui/Button";
import { mergeClassNames } from "../../lib/merge-class-names";
import type { Conversation, StaffMessage } from "./communication-commands";
import { formatMessageTime, staffName } from "./message-format";

export interface ConversationPaneProps {
  /** The open conversation, undefined when none is (or it is not in the list). */
  current: Conversation | undefined;
  selectedId: string;
  messages: StaffMessage[];
  messagesOf: string;
  ownUserId: string;
  canSend: boolean;
  draft: string;
  sending: boolean;
  onDraft: (text: string) => void;
  onSend: () => void;
  onBack: () => void;
}

/** The conversation pane: its title, its messages, and the composer. */
export function ConversationPane(props: ConversationPaneProps) {
  const { current, selectedId, messages, messagesOf, ownUserId, canSend, draft, sending } = props;

  function composerKeyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    props.onSend();
  }

  return (
    <div
      data-pane="conversation"
      className={mergeClassNames(
        "min-w-0 flex-1 flex-col rounded-lg border bg-card text-card-foreground lg:flex",
        selectedId !== "" ? "flex" : "hidden",
      )}
    >
      {current === undefined ? (
        <div className="grid flex-1 place-content-center justify-items-center gap-2 p-10 text-sm text-muted-foreground">
          <MessageSquare className="size-8" aria-hidden="true" />
          Select a conversation or start a new one.
        </div>
      ) : (
        <>
          <div className="flex items-center gap-3 border-b p-4">
            <Button variant="ghost" size="icon" className="lg:hidden" aria-label="Back to conversations" onClick={props.onBack}>
              <ArrowLeft aria-hidden="true" />
            </Button>
            <Users className="size-5 text-muted-foreground" aria-hidden="true" />
            <div className="min-w-0">
              <h2 className="truncate text-sm font-semibold">
                <bdi>{current.title}</bdi>
              </h2>
              <p className="text-xs text-muted-foreground">
                {current.type === "GROUP" ? `${current.participants.length} members` : "Direct message"}
              </p>
            </div>
          </div>
          <div aria-live="polite" className="flex flex-1 flex-col gap-3 overflow-y-auto p-4">
            {messages.length === 0 && messagesOf !== selectedId ? null : messages.length === 0 ? (
              <div className="grid flex-1 place-content-center justify-items-center gap-2 text-sm text-muted-foreground">
                <MessageSquare className="size-8" aria-hidden="true" />
                No messages yet. Send the first one.
              </div>
            ) : (
              messages.map((message) => <MessageBubble key={message.id} message={message} own={message.senderId === ownUserId} />)
            )}
          </div>
          {canSend && (
            <form
              className="flex items-end gap-2 border-t p-3"
              onSubmit={(event) => {
                event.preventDefault();
                props.onSend();
              }}
            >
              <textarea
                aria-label="Message"
                placeholder="Write a message…"
                maxLength={4000}
                rows={2}
                value={draft}
                onChange={(event) => props.onDraft(event.target.value)}
                onKeyDown={composerKeyDown}
                className="min-h-10 flex-1 resize-none rounded-md border border-input bg-background px-3 py-2 text-sm outline-none focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/20"
              />
              <Button type="submit" size="icon" aria-label="Send message" disabled={draft.trim() === "" || sending}>
                {sending ? (
                  <LoaderCircle className="animate-spin motion-reduce:animate-none" aria-hidden="true" />
                ) : (
                  <Send aria-hidden="true" />
                )}
              </Button>
            </form>
          )}
        </>
      )}
    </div>
  );
}

function MessageBubble({ message, own }: { message: StaffMessage; own: boolean }) {
  return (
    <div
      data-own={own ? "" : undefined}
      className={mergeClassNames(
        "max-w-[75%] rounded-lg px-3 py-2 text-sm",
        own ? "self-end bg-primary text-primary-foreground" : "self-start bg-muted",
      )}
    >
      {!own && (
        <p className="mb-0.5 text-xs font-medium">
          <bdi>{staffName(message.sender)}</bdi>
        </p>
      )}
      <p className="whitespace-pre-wrap wrap-anywhere">
        <bdi>{message.body}</bdi>
      </p>
      <p className="mt-1 text-right text-[0.7rem] opacity-75">{formatMessageTime(message.createdAt)}</p>
    </div>
  );
}
