import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import type { DesktopSession } from "../../lib/session-commands";
import { SESSION, deferred } from "../../test/fixtures";
import {
  createCommunicationConversation,
  loadCommunicationConversations,
  loadCommunicationMessages,
  loadCommunicationStaff,
  markCommunicationRead,
  sendCommunicationMessage,
  type Conversation,
  type MessagePage,
  type StaffMember,
  type StaffMessage,
} from "./communication-commands";
import { StaffMessagesScreen } from "./StaffMessagesScreen";

vi.mock("./communication-commands", async (importOriginal) => ({
  ...(await importOriginal<typeof import("./communication-commands")>()),
  loadCommunicationStaff: vi.fn(),
  loadCommunicationConversations: vi.fn(),
  loadCommunicationMessages: vi.fn(),
  createCommunicationConversation: vi.fn(),
  sendCommunicationMessage: vi.fn(),
  markCommunicationRead: vi.fn(),
}));

// Whole screens render here; a busy machine must not fail them on time alone.
vi.setConfig({ testTimeout: 30_000 });

const staffCommand = vi.mocked(loadCommunicationStaff);
const listCommand = vi.mocked(loadCommunicationConversations);
const messagesCommand = vi.mocked(loadCommunicationMessages);
const createCommand = vi.mocked(createCommunicationConversation);
const sendCommand = vi.mocked(sendCommunicationMessage);
const markCommand = vi.mocked(markCommunicationRead);

const SENDER: DesktopSession = {
  ...SESSION,
  permissions: ["communications.view", "communications.send"],
};
const READER: DesktopSession = { ...SESSION, permissions: ["communications.view"] };
const UNREACHABLE = new DesktopAuthError("DESKTOP_CLOUD_UNREACHABLE", "The cloud cannot be reached. Local data remains available.");

function member(id: string, firstName: string, roles?: StaffMember["roles"]): StaffMember {
  return { id, firstName, lastName: "Mensah", email: `${firstName.toLowerCase()}@harbourview.example`, roles };
}

function message(id: string, body: string, senderId = "other"): StaffMessage {
  return { id, body, senderId, createdAt: "2026-01-05T10:07:00.000Z", sender: member(senderId, "Kofi") };
}

function conversation(id: string, title: string, changes: Partial<Conversation> = {}): Conversation {
  return {
    id,
    type: "DIRECT",
    title,
    participants: [member("other", "Kofi")],
    lastMessage: null,
    unreadCount: 0,
    ...changes,
  };
}

function page(...items: StaffMessage[]): MessagePage {
  return { items };
}

const FRONT = conversation("c-front", "Front office", { unreadCount: 2, lastMessage: message("m1", "Room 12 is ready") });
const KITCHEN = conversation("c-kitchen", "Kitchen", {
  type: "GROUP",
  participants: [member("a", "Ama"), member("b", "Yaw"), member("c", "Esi")],
  unreadCount: 1,
});

async function flush(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function renderScreen(session: DesktopSession = SENDER) {
  const view = render(<StaffMessagesScreen session={session} />);
  await flush();
  return { view, user };
}

// Plain events: the screen's timers are fake, and each step lets its calls land.
const user = {
  async click(element: HTMLElement) {
    fireEvent.click(element);
    await flush();
  },
  async type(element: HTMLElement, text: string) {
    fireEvent.change(element, { target: { value: text } });
    await flush();
  },
  /** Enter in the composer; false when the page kept the key from the browser. */
  async enter(element: HTMLElement, shiftKey = false) {
    const passed = fireEvent.keyDown(element, { key: "Enter", shiftKey });
    await flush();
    return passed;
  },
};

function messageBox(): HTMLElement {
  return screen.getByRole("textbox", { name: "Message" });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "setInterval", "clearTimeout", "clearInterval"] });
  for (const command of [staffCommand, listCommand, messagesCommand, createCommand, sendCommand, markCommand]) {
    command.mockReset();
  }
  listCommand.mockResolvedValue([FRONT, KITCHEN]);
  messagesCommand.mockResolvedValue(page(message("m1", "Room 12 is ready")));
  markCommand.mockResolvedValue(undefined);
});

afterEach(() => {
  vi.useRealTimers();
});

describe("StaffMessagesScreen list", () => {
  it("lists the conversations with the unread totals, and search filters only what is shown", async () => {
    const { user } = await renderScreen();
    expect(screen.getByText(/Private conversations for the property team\. 3 unread\./)).toBeInTheDocument();
    expect(screen.getByText("3 unread")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: /Front office/ })).toHaveTextContent("Room 12 is ready");
    expect(screen.getByRole("button", { name: /Kitchen/ })).toHaveTextContent("No messages yet");
    expect(screen.getByText("Select a conversation or start a new one.")).toBeInTheDocument();

    await user.type(screen.getByRole("textbox", { name: "Search conversations" }), "  ROOM 12 ");
    expect(screen.queryByRole("button", { name: /Kitchen/ })).toBeNull();
    expect(screen.getByRole("button", { name: /Front office/ })).toBeInTheDocument();
    expect(screen.getByText("3 unread")).toBeInTheDocument();
  });

  it("says all caught up when nothing is unread, and polls the list every ten seconds silently", async () => {
    listCommand.mockResolvedValue([conversation("c1", "Quiet")]);
    await renderScreen();
    expect(screen.getByText(/All caught up\./)).toBeInTheDocument();
    expect(screen.getByText("All read")).toBeInTheDocument();
    expect(listCommand).toHaveBeenCalledTimes(1);
    await flush(10_000);
    expect(listCommand).toHaveBeenCalledTimes(2);
    expect(screen.queryByText("Loading…")).toBeNull();
  });

  it("shows the banner while the cloud is unreachable and clears it with the first good reload", async () => {
    listCommand.mockRejectedValue(UNREACHABLE);
    await renderScreen();
    expect(screen.getByRole("alert")).toHaveTextContent("Conversations could not be loaded.");
    await flush(10_000);
    expect(screen.getByRole("alert")).toHaveTextContent("Conversations could not be loaded.");
    listCommand.mockResolvedValue([FRONT]);
    await flush(10_000);
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("button", { name: /Front office/ })).toBeInTheDocument();
  });

  it("says nothing of unread messages or an empty list while no list has loaded", async () => {
    listCommand.mockRejectedValue(UNREACHABLE);
    await renderScreen();
    expect(screen.getByRole("alert")).toHaveTextContent("Conversations could not be loaded.");
    for (const empty of [/All caught up/, /unread/, "All read", "No conversations yet."]) {
      expect(screen.queryByText(empty)).toBeNull();
    }
  });

  it("stops polling when the screen closes", async () => {
    const { view } = await renderScreen();
    view.unmount();
    await flush(30_000);
    expect(listCommand).toHaveBeenCalledTimes(1);
  });
});

describe("StaffMessagesScreen conversation", () => {
  it("marks an opened conversation read once; the five-second polls do not", async () => {
    const { user } = await renderScreen();
    await user.click(screen.getByRole("button", { name: /Kitchen/ }));
    await flush();
    expect(messagesCommand).toHaveBeenCalledWith("c-kitchen");
    expect(markCommand).toHaveBeenCalledTimes(1);
    expect(markCommand).toHaveBeenCalledWith("c-kitchen");
    expect(screen.getByText("3 members")).toBeInTheDocument();
    await flush(5_000);
    await flush(5_000);
    expect(messagesCommand).toHaveBeenCalledTimes(3);
    expect(markCommand).toHaveBeenCalledTimes(1);
  });

  it("drops messages answered for a conversation that is no longer open", async () => {
    const { user } = await renderScreen();
    const late = deferred<MessagePage>();
    messagesCommand.mockReturnValueOnce(late.promise);
    await user.click(screen.getByRole("button", { name: /Front office/ }));
    await flush();
    messagesCommand.mockResolvedValueOnce(page(message("k1", "Soup is on")));
    await user.click(screen.getByRole("button", { name: /Kitchen/ }));
    await flush();
    await act(async () => late.resolve(page(message("f1", "Front desk news"))));
    expect(screen.getByText("Soup is on")).toBeInTheDocument();
    expect(screen.queryByText("Front desk news")).toBeNull();
    // Nor is the conversation left behind marked read on its late answer.
    expect(markCommand.mock.calls).toEqual([["c-kitchen"]]);
  });

  // Below the wide breakpoint a pane marked "hidden" is not shown; from it on,
  // "lg:flex" shows both side by side.
  it("shows one pane at a time on a narrow window, the back button returning to the list", async () => {
    const { user } = await renderScreen();
    const list = () => document.querySelector<HTMLElement>('[data-pane="list"]')!;
    const pane = () => document.querySelector<HTMLElement>('[data-pane="conversation"]')!;
    const shownNarrow = (element: HTMLElement) => !element.classList.contains("hidden");
    const shownWide = (element: HTMLElement) => element.classList.contains("lg:flex");
    expect([shownNarrow(list()), shownNarrow(pane())]).toEqual([true, false]);
    expect([shownWide(list()), shownWide(pane())]).toEqual([true, true]);

    await user.click(screen.getByRole("button", { name: /Kitchen/ }));
    await flush();
    expect([shownNarrow(list()), shownNarrow(pane())]).toEqual([false, true]);
    const back = screen.getByRole("button", { name: "Back to conversations" });
    expect(back).toHaveClass("lg:hidden");

    await user.click(back);
    await flush();
    expect([shownNarrow(list()), shownNarrow(pane())]).toEqual([true, false]);
    expect(screen.getByText("Select a conversation or start a new one.")).toBeInTheDocument();
  });

  it("shows own messages on the right and others with their sender", async () => {
    messagesCommand.mockResolvedValue(page(message("m1", "Hello\nthere"), message("m2", "Hi", SESSION.user.id)));
    const { user } = await renderScreen();
    await user.click(screen.getByRole("button", { name: /Front office/ }));
    await flush();
    expect(screen.getByText("Direct message")).toBeInTheDocument();
    const own = screen.getByText("Hi").closest("[data-own]");
    expect(own).not.toBeNull();
    expect(screen.getByText(/Hello/).closest("div")).toHaveTextContent("Kofi Mensah");
  });

  it("gives a read-only user no composer and no new conversation, but still marks read", async () => {
    const { user } = await renderScreen(READER);
    expect(screen.queryByRole("button", { name: "New conversation" })).toBeNull();
    await user.click(screen.getByRole("button", { name: /Front office/ }));
    await flush();
    expect(screen.queryByRole("textbox", { name: "Message" })).toBeNull();
    expect(markCommand).toHaveBeenCalledWith("c-front");
  });
});

describe("StaffMessagesScreen sending", () => {
  async function openFront() {
    const rendered = await renderScreen();
    await rendered.user.click(screen.getByRole("button", { name: /Front office/ }));
    await flush();
    return rendered;
  }

  it("sends the trimmed text with Enter, keeps Shift+Enter for a new line, then reloads both silently", async () => {
    sendCommand.mockResolvedValue(message("m9", "x", SESSION.user.id));
    const { user } = await openFront();
    const box = messageBox();
    await user.type(box, "  Guest in 12");
    // Shift+Enter is left to the text area, which makes the line break.
    expect(await user.enter(box, true)).toBe(true);
    expect(sendCommand).not.toHaveBeenCalled();
    await user.type(box, "  Guest in 12\nasks for towels  ");
    const listCalls = listCommand.mock.calls.length;
    expect(await user.enter(box)).toBe(false);
    expect(sendCommand).toHaveBeenCalledWith("c-front", "Guest in 12\nasks for towels", expect.any(String));
    expect(box).toHaveValue("");
    expect(listCommand.mock.calls.length).toBe(listCalls + 1);
    expect(markCommand).toHaveBeenCalledTimes(1);
  });

  it("cannot send blanks", async () => {
    const { user } = await openFront();
    await user.type(messageBox(), " \n  ");
    expect(screen.getByRole("button", { name: "Send message" })).toBeDisabled();
    await user.enter(messageBox());
    expect(sendCommand).not.toHaveBeenCalled();
  });

  it("keeps the draft and its reference after a failure, and a changed text gets a new reference", async () => {
    const { user } = await openFront();
    sendCommand.mockRejectedValueOnce(UNREACHABLE).mockRejectedValueOnce(UNREACHABLE);
    await user.type(messageBox(), "Lost towels");
    await user.enter(messageBox());
    expect(screen.getByRole("alert")).toHaveTextContent("The message could not be sent.");
    expect(messageBox()).toHaveValue("Lost towels");
    await user.click(screen.getByRole("button", { name: "Send message" }));
    await flush();
    const [first, retry] = sendCommand.mock.calls.map((call) => call[2]);
    expect(retry).toBe(first);
    expect(first).toMatch(/^[0-9a-f-]{36}$/);

    sendCommand.mockResolvedValueOnce(message("m9", "x", SESSION.user.id));
    await user.type(messageBox(), "Lost towels!");
    await user.enter(messageBox());
    expect(sendCommand.mock.calls[2]![1]).toBe("Lost towels!");
    expect(sendCommand.mock.calls[2]![2]).not.toBe(first);

    sendCommand.mockResolvedValueOnce(message("m10", "x", SESSION.user.id));
    await user.type(messageBox(), "Lost towels!");
    await user.enter(messageBox());
    expect(sendCommand.mock.calls[3]![2]).not.toBe(sendCommand.mock.calls[2]![2]);
  });
});

describe("StaffMessagesScreen compose dialog", () => {
  const STAFF = [
    member("s-1", "Kofi", [{ key: "CHEF", name: "Chef" }]),
    member("s-2", "Efua"),
    member("s-3", "Yaw"),
  ];

  it("starts a direct conversation without a title and opens it", async () => {
    staffCommand.mockResolvedValue(STAFF);
    createCommand.mockResolvedValue("c-new");
    const { user } = await renderScreen();
    await user.click(screen.getByRole("button", { name: "New conversation" }));
    await flush();
    const dialog = screen.getByRole("dialog", { name: "New conversation" });
    const lines = within(dialog)
      .getAllByRole("checkbox")
      .map((box) => box.closest("label")!.textContent);
    expect(lines).toEqual([
      "Kofi Mensahkofi@harbourview.example · Chef",
      "Efua Mensahefua@harbourview.example · Staff",
      "Yaw Mensahyaw@harbourview.example · Staff",
    ]);
    const start = within(dialog).getByRole("button", { name: "Start conversation" });
    expect(start).toBeDisabled();
    await user.click(within(dialog).getByRole("checkbox", { name: /Efua Mensah/ }));
    expect(within(dialog).queryByLabelText("Group name")).toBeNull();
    listCommand.mockResolvedValue([FRONT, conversation("c-new", "Efua Mensah")]);
    await user.click(start);
    await flush();
    expect(createCommand).toHaveBeenCalledWith(["s-2"], undefined, expect.stringMatching(/^[0-9a-f-]{36}$/));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(messagesCommand).toHaveBeenCalledWith("c-new");
    expect(markCommand).toHaveBeenCalledWith("c-new");
    expect(screen.getByRole("heading", { name: "Efua Mensah" })).toBeInTheDocument();
  });

  it("needs a group name of two characters for several people, in the order ticked", async () => {
    staffCommand.mockResolvedValue(STAFF);
    createCommand.mockRejectedValueOnce(UNREACHABLE);
    const { user } = await renderScreen();
    await user.click(screen.getByRole("button", { name: "New conversation" }));
    await flush();
    const dialog = screen.getByRole("dialog");
    await user.click(within(dialog).getByRole("checkbox", { name: /Yaw/ }));
    await user.click(within(dialog).getByRole("checkbox", { name: /Kofi/ }));
    const start = within(dialog).getByRole("button", { name: "Start conversation" });
    await user.type(within(dialog).getByLabelText("Group name"), " a ");
    expect(start).toBeDisabled();
    await user.type(within(dialog).getByLabelText("Group name"), " a b");
    expect(start).toBeEnabled();
    await user.click(start);
    await flush();
    expect(createCommand).toHaveBeenCalledWith(["s-3", "s-1"], "a b", expect.any(String));
    expect(screen.getByRole("alert")).toHaveTextContent("The conversation could not be created.");
    expect(within(screen.getByRole("dialog")).getByRole("checkbox", { name: /Yaw/ })).toBeChecked();
  });

  it("presses again with the same reference after a failure, and draws a new one once the choices change", async () => {
    staffCommand.mockResolvedValue(STAFF);
    createCommand.mockRejectedValueOnce(UNREACHABLE).mockRejectedValueOnce(UNREACHABLE);
    const { user } = await renderScreen();
    await user.click(screen.getByRole("button", { name: "New conversation" }));
    await flush();
    const dialog = () => screen.getByRole("dialog");
    await user.click(within(dialog()).getByRole("checkbox", { name: /Yaw/ }));
    await user.click(within(dialog()).getByRole("checkbox", { name: /Kofi/ }));
    await user.type(within(dialog()).getByLabelText("Group name"), "Night shift");
    const start = () => within(dialog()).getByRole("button", { name: "Start conversation" });
    await user.click(start());
    expect(screen.getByRole("alert")).toHaveTextContent("The conversation could not be created.");
    // Closed and opened again, the choices and their reference stay.
    await user.click(within(dialog()).getByRole("button", { name: "Close" }));
    await user.click(screen.getByRole("button", { name: "New conversation" }));
    await user.click(start());
    await user.type(within(dialog()).getByLabelText("Group name"), "Night shift team");
    createCommand.mockResolvedValueOnce("c-new");
    await user.click(start());
    const references = createCommand.mock.calls.map((call) => call[2]);
    expect(references[1]).toBe(references[0]);
    expect(references[2]).not.toBe(references[0]);
    expect(createCommand.mock.calls[2]!.slice(0, 2)).toEqual([["s-3", "s-1"], "Night shift team"]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("asks for the directory once, even after a failure, and keeps choices when closed", async () => {
    staffCommand.mockRejectedValue(UNREACHABLE);
    const { user } = await renderScreen();
    await user.click(screen.getByRole("button", { name: "New conversation" }));
    await flush();
    expect(screen.getByRole("alert")).toHaveTextContent("The staff directory could not be loaded.");
    expect(screen.getByText("No other active staff accounts are available.")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Close" }));
    await user.click(screen.getByRole("button", { name: "New conversation" }));
    await flush();
    expect(staffCommand).toHaveBeenCalledTimes(1);
  });
});
