import { useEffect, useRef, useState } from "react";
import { useMountedRef } from "../../lib/use-mounted-ref";
import {
  loadCommunicationConversations,
  loadCommunicationMessages,
  markCommunicationRead,
  sendCommunicationMessage,
  type Conversation,
  type StaffMessage,
} from "./communication-commands";
import { useComposeConversation, type ComposeState } from "./compose-state";
import { CONVERSATION_POLL_MS, MESSAGE_POLL_MS, messagesErrorText } from "./message-format";

/** The draft's client reference and the conversation it was made for. */
interface DraftReference {
  conversationId: string;
  reference: string;
}

/** The conversations whose title or last message holds the search text, in the list's order. */
export function matchingConversations(conversations: Conversation[], search: string): Conversation[] {
  const query = search.trim().toLocaleLowerCase();
  if (query === "") return conversations;
  return conversations.filter(
    (conversation) =>
      conversation.title.toLocaleLowerCase().includes(query) ||
      (conversation.lastMessage?.body.toLocaleLowerCase().includes(query) ?? false),
  );
}

export interface StaffMessagesState {
  conversations: Conversation[];
  /** Whether a list has arrived at all: before that, nothing says "caught up". */
  listLoaded: boolean;
  listLoading: boolean;
  totalUnread: number;
  search: string;
  setSearch: (text: string) => void;
  /** The conversations the search keeps. */
  shown: Conversation[];
  selectedId: string;
  select: (conversationId: string) => void;
  messages: StaffMessage[];
  /** The conversation whose messages are shown: "no messages yet" is told only of it. */
  messagesOf: string;
  draft: string;
  changeDraft: (text: string) => void;
  sending: boolean;
  send: () => void;
  error: string | null;
  dismissError: () => void;
  reloadList: () => void;
  compose: ComposeState;
}

/**
 * The conversations, polled every ten seconds; the open conversation's
 * messages, polled every five and marked read when first shown; and the draft.
 */
export function useStaffMessages(): StaffMessagesState {
  const open = useMountedRef();
  const [conversations, setConversations] = useState<Conversation[]>([]);
  const [messages, setMessages] = useState<StaffMessage[]>([]);
  const [selectedId, setSelectedId] = useState("");
  const [search, setSearch] = useState("");
  const [draft, setDraft] = useState("");
  const [listLoading, setListLoading] = useState(true);
  const [listLoaded, setListLoaded] = useState(false);
  const [messagesOf, setMessagesOf] = useState("");
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // Read when an answer lands: messages of a conversation no longer open are dropped.
  const selected = useRef("");
  // Kept with the draft until it is sent or its text changes, so a send
  // retried after a lost answer is the same message to the cloud.
  const draftReference = useRef<DraftReference | null>(null);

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
    const first = window.setTimeout(() => void loadConversations(false), 0);
    const poll = window.setInterval(() => void loadConversations(true), CONVERSATION_POLL_MS);
    return () => {
      window.clearTimeout(first);
      window.clearInterval(poll);
    };
    // The loaders read only refs and state setters, which never change: the
    // polling starts once with the screen, not again at every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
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
    // Polls the open conversation only; the loader reads refs and setters alone.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [selectedId]);

  function select(conversationId: string) {
    selected.current = conversationId;
    setSelectedId(conversationId);
  }

  const compose = useComposeConversation({
    open,
    sending,
    setSending,
    setError,
    onCreated: async (conversationId) => {
      select(conversationId);
      await loadConversations(true);
    },
  });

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

  return {
    conversations,
    listLoaded,
    listLoading,
    totalUnread: conversations.reduce((sum, conversation) => sum + conversation.unreadCount, 0),
    search,
    setSearch,
    shown: matchingConversations(conversations, search),
    selectedId,
    select,
    messages,
    messagesOf,
    draft,
    changeDraft: (text) => {
      draftReference.current = null;
      setDraft(text);
    },
    sending,
    send: () => void send(),
    error,
    dismissError: () => setError(null),
    reloadList: () => void loadConversations(false),
    compose,
  };
}
