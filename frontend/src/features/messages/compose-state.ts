import { useEffect, useRef, useState, type RefObject } from "react";
import { createCommunicationConversation, loadCommunicationStaff, type StaffMember } from "./communication-commands";
import { messagesErrorText } from "./message-format";

export interface ComposeState {
  isOpen: boolean;
  openDialog: () => void;
  closeDialog: () => void;
  staff: StaffMember[];
  staffLoaded: boolean;
  chosen: string[];
  groupName: string;
  toggle: (staffId: string, ticked: boolean) => void;
  changeGroupName: (name: string) => void;
  start: () => void;
}

export interface ComposeDependencies {
  /** Whether the screen is still in the page when an answer lands. */
  open: RefObject<boolean>;
  /** One send at a time, shared with the message composer. */
  sending: boolean;
  setSending: (sending: boolean) => void;
  setError: (error: string | null) => void;
  onCreated: (conversationId: string) => Promise<void>;
}

/** The new-conversation dialog: the staff directory, read once when first opened, and the people chosen. */
export function useComposeConversation({ open, sending, setSending, setError, onCreated }: ComposeDependencies): ComposeState {
  const [isOpen, setIsOpen] = useState(false);
  const [staff, setStaff] = useState<StaffMember[]>([]);
  const [staffLoaded, setStaffLoaded] = useState(false);
  const [chosen, setChosen] = useState<string[]>([]);
  const [groupName, setGroupName] = useState("");
  const staffRequested = useRef(false);
  // Kept with the dialog's choices until the cloud confirms the conversation
  // or the choices change: pressing again after a lost answer gives the same
  // conversation back instead of a second one.
  const conversationReference = useRef<string | null>(null);

  useEffect(() => {
    if (!isOpen || staff.length > 0 || staffLoaded || staffRequested.current) return;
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
  }, [isOpen, staff.length, staffLoaded, open, setError]);

  function changeChoices(change: () => void) {
    conversationReference.current = null;
    change();
  }

  async function start() {
    if (chosen.length === 0 || sending) return;
    conversationReference.current ??= crypto.randomUUID();
    const reference = conversationReference.current;
    setSending(true);
    try {
      const id = await createCommunicationConversation(chosen, chosen.length > 1 ? groupName.trim() : undefined, reference);
      if (conversationReference.current === reference) conversationReference.current = null;
      if (!open.current) return;
      setIsOpen(false);
      setChosen([]);
      setGroupName("");
      await onCreated(id);
    } catch (failure) {
      if (open.current) setError(messagesErrorText(failure, "The conversation could not be created."));
    } finally {
      if (open.current) setSending(false);
    }
  }

  return {
    isOpen,
    openDialog: () => setIsOpen(true),
    closeDialog: () => setIsOpen(false),
    staff,
    staffLoaded,
    chosen,
    groupName,
    toggle: (staffId, ticked) =>
      changeChoices(() =>
        setChosen((list) => (ticked ? [...list.filter((entry) => entry !== staffId), staffId] : list.filter((entry) => entry !== staffId))),
      ),
    changeGroupName: (name) => changeChoices(() => setGroupName(name)),
    start: () => void start(),
  };
}
