import {
  ArrowLeft,
  LoaderCircle,
  MessageSquare,
  Plus,
  RefreshCw,
  Send,
  Users,
  X,
} from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import { mergeClassNames } from "../../lib/merge-class-names";
import type { DesktopSession } from "../../lib/session-commands";
import { hasPermission } from "../../lib/workspace-access";
import {
  createCommunicationConversation,
  loadCommunicationConversations,
  loadCommunicationMessages,
  loadCommunicationStaff,
  markCommunicationRead,
  sendCommunicationMessage,
  type Conversation,
  type StaffMember,
  type StaffMessage,
} from "./communication-commands";
import { ComposeDialog } from "./ComposeDialog";
import {
  CONVERSATION_POLL_MS,
  MESSAGE_POLL_MS,
  formatMessageTime,
  messagesErrorText,
  staffName,
} from "./message-format";

export interface StaffMessagesScreenProps {
  session: DesktopSession;
}

/** The draft's client reference and the conversation it was made for. */
interface DraftReference {
  conversationId: string;
  reference: string;
}

export function StaffMessagesScreen({ session }: StaffMessagesScreenProps) {
  const canSend = hasPermission(session, "communications.send");
  const [conversations, setConversations] = useState<Conversation[]>([]);
  const [staff, setStaff] = useState<StaffMember[]>([]);
  const [staffLoaded, setStaffLoaded] = useState(false);
  const [messages, setMessages] = useState<StaffMessage[]>([]);
  const [selectedId, setSelectedId] = useState("");
  const [search, setSearch] = useState("");
  const [draft, setDraft] = useState("");
  const [composeOpen, setComposeOpen] = useState(false);
  const [chosen, setChosen] = useState<string[]>([]);
  const [groupName, setGroupName] = useState("");
  const [listLoading, setListLoading] = useState(true);
  // Whether a list has arrived at all: before that, nothing says "caught up".
  const [listLoaded, setListLoaded] = useState(false);
  // The conversation whose messages are shown: "no messages yet" is told only of it.
  const [messagesOf, setMessagesOf] = useState("");
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const open = useRef(true);
  // Read when an answer lands: messages of a conversation no longer open are dropped.
  const selected = useRef("");
  const staffRequested = useRef(false);
  // Kept with the draft until it is sent or its text changes, so a send
  // retried after a lost answer is the same message to the cloud.
  const draftReference = useRef<DraftReference | null>(null);
  // Kept with the dialog's choices until the cloud confirms the conversation
  // or the choices change: pressing again after a lost answer gives the same
  // conversation back instead of a second one.
  const conversationReference = useRef<string | null>(null);

  async function loadConversations(silent: boolean) {
    if (!silent) setListLoading(true);
    try {
      const list = await loadCommunicationConversations();
      if (!open.current) return;
      setConversations(list);
      setListLoaded(true);
      setError(null);
    } catch (failure) {
      if (open.current) setError(messagesErrorText(failure, "Conversations could not be loaded."));
    } finally {
      if (!silent && open.current) setListLoading(false);
    }
  }

  async function loadMessages(conversationId: string, silent: boolean) {
    const current = () => open.current && selected.current === conversationId;
    try {
      const page = await loadCommunicationMessages(conversationId);
      if (!current()) return;
      setMessages(page.items);
      setMessagesOf(conversationId);
      if (!silent) await markCommunicationRead(conversationId);
    } catch (failure) {
      if (current()) setError(messagesErrorText(failure, "Messages could not be loaded."));
    }
  }

  useEffect(() => {
    open.current = true;
    const first = window.setTimeout(() => void loadConversations(false), 0);
    const poll = window.setInterval(() => void loadConversations(true), CONVERSATION_POLL_MS);
    return () => {
      open.current = false;
      window.clearTimeout(first);
      window.clearInterval(poll);
    };
  }, []);

  useEffect(() => {
    selected.current = selectedId;
    if (selectedId === "") return;
    const first = window.setTimeout(() => void loadMessages(selectedId, false), 0);
    const poll = window.setInterval(() => void loadMessages(selectedId, true), MESSAGE_POLL_MS);
    return () => {
      window.clearTimeout(first);
      window.clearInterval(poll);
    };
  }, [selectedId]);

  useEffect(() => {
    if (!composeOpen || staff.length > 0 || staffLoaded || staffRequested.current) return;
    staffRequested.current = true;
    loadCommunicationStaff()
      .then(
        (members) => {
          if (open.current) setStaff(members);
        },
        () => {
          if (open.current) setError("The staff directory could not be loaded.");
        },
      )
      .finally(() => {
        if (open.current) setStaffLoaded(true);
      });
  }, [composeOpen, staff.length, staffLoaded]);

  function select(conversationId: string) {
    selected.current = conversationId;
    setSelectedId(conversationId);
  }

  function changeDraft(text: string) {
    draftReference.current = null;
    setDraft(text);
  }

  async function send() {
    const body = draft.trim();
    const conversationId = selectedId;
    if (body === "" || conversationId === "" || sending) return;
    if (draftReference.current?.conversationId !== conversationId) {
      draftReference.current = { conversationId, reference: crypto.randomUUID() };
    }
    const { reference } = draftReference.current;
    setSending(true);
    try {
      await sendCommunicationMessage(conversationId, body, reference);
      if (!open.current) return;
      draftReference.current = null;
      setDraft("");
      await Promise.all([loadMessages(conversationId, true), loadConversations(true)]);
    } catch (failure) {
      if (open.current) setError(messagesErrorText(failure, "The message could not be sent."));
    } finally {
      if (open.current) setSending(false);
    }
  }

  function changeChoices(change: () => void) {
    conversationReference.current = null;
    change();
  }

  async function startConversation() {
    if (chosen.length === 0 || sending) return;
    conversationReference.current ??= crypto.randomUUID();
    const reference = conversationReference.current;
    setSending(true);
    try {
      const id = await createCommunicationConversation(chosen, chosen.length > 1 ? groupName.trim() : undefined, reference);
      if (conversationReference.current === reference) conversationReference.current = null;
      if (!open.current) return;
      setComposeOpen(false);
      setChosen([]);
      setGroupName("");
      select(id);
      await loadConversations(true);
    } catch (failure) {
      if (open.current) setError(messagesErrorText(failure, "The conversation could not be created."));
    } finally {
      if (open.current) setSending(false);
    }
  }

  function composerKeyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    void send();
  }

  const query = search.trim().toLocaleLowerCase();
  const filtered =
    query === ""
      ? conversations
      : conversations.filter(
          (conversation) =>
            conversation.title.toLocaleLowerCase().includes(query) ||
            (conversation.lastMessage?.body.toLocaleLowerCase().includes(query) ?? false),
        );
  const totalUnread = conversations.reduce((sum, conversation) => sum + conversation.unreadCount, 0);
  const current = conversations.find((conversation) => conversation.id === selectedId);
  const hasSelection = selectedId !== "";

  return (
    <section aria-labelledby="messages-title" className="grid grid-cols-1 gap-4">
      <header className="flex flex-wrap items-start justify-between gap-4 rounded-lg border bg-card p-5 text-card-foreground">
        <div>
          <p className="text-xs font-medium tracking-wide text-muted-foreground uppercase">Team · Internal communication</p>
          <h1 id="messages-title" className="text-2xl font-semibold">
            Staff messages
          </h1>
          <p className="mt-1 text-sm text-muted-foreground">
            Private conversations for the property team.
            {listLoaded && (totalUnread === 0 ? " All caught up." : ` ${totalUnread} unread.`)}
          </p>
        </div>
        <div className="flex items-center gap-2">
          <Button variant="outline" size="icon" aria-label="Refresh conversations" onClick={() => void loadConversations(false)}>
            <RefreshCw className={listLoading ? "animate-spin motion-reduce:animate-none" : undefined} aria-hidden="true" />
          </Button>
          {canSend && (
            <Button onClick={() => setComposeOpen(true)}>
              <Plus aria-hidden="true" />
              New conversation
            </Button>
          )}
        </div>
      </header>

      {error !== null && (
        <div
          role="alert"
          className="flex items-center justify-between gap-3 rounded-md border border-destructive/30 bg-destructive/10 p-3 text-sm text-destructive"
        >
          <span>{error}</span>
          <Button variant="ghost" size="icon" aria-label="Dismiss error" onClick={() => setError(null)}>
            <X aria-hidden="true" />
          </Button>
        </div>
      )}

      <div className="flex min-h-[28rem] gap-4">
        <div
          data-pane="list"
          className={mergeClassNames(
            "w-full flex-col rounded-lg border bg-card text-card-foreground lg:flex lg:w-80 lg:shrink-0",
            hasSelection ? "hidden" : "flex",
          )}
        >
          <div className="grid gap-3 border-b p-4">
            <div className="flex items-center justify-between gap-2">
              <h2 className="text-sm font-semibold">Conversations</h2>
              {listLoaded && (
                <Badge variant={totalUnread === 0 ? "outline" : "default"}>
                  {totalUnread === 0 ? "All read" : `${totalUnread} unread`}
                </Badge>
              )}
            </div>
            <Input
              aria-label="Search conversations"
              placeholder="Search conversations"
              value={search}
              onChange={(event) => setSearch(event.target.value)}
            />
          </div>
          <div className="grid grid-cols-1 content-start gap-1 overflow-y-auto p-2">
            {listLoading ? (
              <p className="flex items-center gap-2 p-3 text-sm text-muted-foreground">
                <LoaderCircle className="size-4 animate-spin motion-reduce:animate-none" aria-hidden="true" />
                Loading…
              </p>
            ) : !listLoaded ? null : filtered.length === 0 ? (
              <p className="p-3 text-sm text-muted-foreground">No conversations yet.</p>
            ) : (
              filtered.map((conversation) => (
                <button
                  key={conversation.id}
                  type="button"
                  aria-current={conversation.id === selectedId ? "true" : undefined}
                  className={mergeClassNames(
                    "grid min-w-0 grid-cols-1 gap-0.5 rounded-md p-3 text-left hover:bg-muted",
                    conversation.id === selectedId && "bg-muted",
                  )}
                  onClick={() => select(conversation.id)}
                >
                  <span className="flex items-center justify-between gap-2">
                    <span className="min-w-0 truncate text-sm font-medium">
                      <bdi>{conversation.title}</bdi>
                    </span>
                    {conversation.unreadCount !== 0 && <Badge>{conversation.unreadCount}</Badge>}
                  </span>
                  <span className="truncate text-xs text-muted-foreground">
                    {conversation.lastMessage ? <bdi>{conversation.lastMessage.body}</bdi> : "No messages yet"}
                  </span>
                </button>
              ))
            )}
          </div>
        </div>

        <div
          data-pane="conversation"
          className={mergeClassNames(
            "min-w-0 flex-1 flex-col rounded-lg border bg-card text-card-foreground lg:flex",
            hasSelection ? "flex" : "hidden",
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
                <Button
                  variant="ghost"
                  size="icon"
                  className="lg:hidden"
                  aria-label="Back to conversations"
                  onClick={() => select("")}
                >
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
                  messages.map((message) => {
                    const own = message.senderId === session.user.id;
                    return (
                      <div
                        key={message.id}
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
                  })
                )}
              </div>
              {canSend && (
                <form
                  className="flex items-end gap-2 border-t p-3"
                  onSubmit={(event) => {
                    event.preventDefault();
                    void send();
                  }}
                >
                  <textarea
                    aria-label="Message"
                    placeholder="Write a message…"
                    maxLength={4000}
                    rows={2}
                    value={draft}
                    onChange={(event) => changeDraft(event.target.value)}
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
      </div>

      {composeOpen && (
        <ComposeDialog
          staff={staff}
          staffLoaded={staffLoaded}
          chosen={chosen}
          groupName={groupName}
          sending={sending}
          onToggle={(id, ticked) =>
            changeChoices(() =>
              setChosen((list) => (ticked ? [...list.filter((entry) => entry !== id), id] : list.filter((entry) => entry !== id))),
            )
          }
          onGroupNameChange={(name) => changeChoices(() => setGroupName(name))}
          onStart={() => void startConversation()}
          onClose={() => setComposeOpen(false)}
        />
      )}
    </section>
  );
}
