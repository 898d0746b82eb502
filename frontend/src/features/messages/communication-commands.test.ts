import { describe, expect, it } from "vitest";
import { API_BASE_URL } from "../../lib/api-base-url";
import { REPLY_INVALID_CODE } from "../../lib/define-command";
import { installFakeBackend } from "../../test/fixtures";
import {
  createCommunicationConversation,
  loadCommunicationConversations,
  loadCommunicationMessages,
  loadCommunicationStaff,
  markCommunicationRead,
  sendCommunicationMessage,
} from "./communication-commands";

const MEMBER = { id: "s-1", firstName: "Kofi", lastName: "Mensah", email: "kofi@h.example" };
const MESSAGE = { id: "m-1", body: "Hi", senderId: "s-1", createdAt: "2026-01-05T10:07:00Z", sender: MEMBER };

describe("communication command wrappers", () => {
  it("calls each command with the cloud address and leaves an absent title out", async () => {
    const backend = installFakeBackend({
      create_communication_conversation: () => ({ id: "c-1", extra: 1 }),
      send_communication_message: () => MESSAGE,
      mark_communication_read: () => null,
    });
    expect(await createCommunicationConversation(["s-1"])).toBe("c-1");
    await createCommunicationConversation(["s-1", "s-2"], "Night shift", "ref-0");
    await sendCommunicationMessage("c-1", "Hello", "ref-1");
    await markCommunicationRead("c-1");
    expect(backend.calls).toEqual([
      { command: "create_communication_conversation", args: { apiBaseUrl: API_BASE_URL, input: { participantIds: ["s-1"] } } },
      {
        command: "create_communication_conversation",
        args: { apiBaseUrl: API_BASE_URL, input: { participantIds: ["s-1", "s-2"], title: "Night shift", clientReference: "ref-0" } },
      },
      {
        command: "send_communication_message",
        args: { apiBaseUrl: API_BASE_URL, input: { conversationId: "c-1", body: "Hello", clientReference: "ref-1" } },
      },
      { command: "mark_communication_read", args: { apiBaseUrl: API_BASE_URL, conversationId: "c-1" } },
    ]);
  });

  it("reads null optional members as absent and refuses what the screen cannot show", async () => {
    installFakeBackend({
      load_communication_conversations: () => [
        { id: "c-1", type: "DIRECT", title: "Kofi", participants: [MEMBER], lastMessage: null, lastMessageAt: null, unreadCount: 0 },
      ],
      load_communication_messages: () => ({ items: [MESSAGE], nextCursor: null }),
      load_communication_staff: () => [{ ...MEMBER, roles: null }],
    });
    const [conversation] = await loadCommunicationConversations();
    expect(conversation!.lastMessageAt).toBeUndefined();
    expect((await loadCommunicationMessages("c-1")).nextCursor).toBeUndefined();
    await expect(loadCommunicationStaff()).rejects.toMatchObject({ code: REPLY_INVALID_CODE });
  });

  it.each([
    ["a negative unread count", { unreadCount: -1 }],
    ["a fractional unread count", { unreadCount: 1.5 }],
    ["a missing last message", { lastMessage: undefined }],
    ["an unknown type", { type: "CHANNEL" }],
  ])("refuses a conversation with %s", async (_case, change) => {
    installFakeBackend({
      load_communication_conversations: () => [
        { id: "c-1", type: "DIRECT", title: "Kofi", participants: [], lastMessage: null, unreadCount: 0, ...change },
      ],
    });
    await expect(loadCommunicationConversations()).rejects.toMatchObject({ code: REPLY_INVALID_CODE });
  });
});
