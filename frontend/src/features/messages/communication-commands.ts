import { z } from "zod";
import { API_BASE_URL } from "../../lib/api-base-url";
import { defineCommand } from "../../lib/define-command";

export const staffMemberSchema = z.object({
  id: z.string(),
  firstName: z.string(),
  lastName: z.string(),
  email: z.string(),
  roles: z.array(z.object({ key: z.string(), name: z.string() })).optional(),
});

export type StaffMember = z.infer<typeof staffMemberSchema>;

export const staffMessageSchema = z.object({
  id: z.string(),
  body: z.string(),
  senderId: z.string(),
  createdAt: z.string().refine((text) => !Number.isNaN(Date.parse(text)), "Invalid message time"),
  sender: staffMemberSchema,
});

export type StaffMessage = z.infer<typeof staffMessageSchema>;

/** Null read as absent. */
const optionalText = z
  .string()
  .nullish()
  .transform((text) => text ?? undefined)
  .optional();

export const conversationSchema = z.object({
  id: z.string(),
  type: z.enum(["DIRECT", "GROUP"]),
  title: z.string(),
  participants: z.array(staffMemberSchema),
  lastMessage: staffMessageSchema.nullable(),
  lastMessageAt: optionalText,
  unreadCount: z.int().nonnegative(),
});

export type Conversation = z.infer<typeof conversationSchema>;

export const messagePageSchema = z.object({
  items: z.array(staffMessageSchema),
  nextCursor: optionalText,
});

export type MessagePage = z.infer<typeof messagePageSchema>;

const apiArgs = z.object({ apiBaseUrl: z.string() });
const conversationArgs = z.object({ apiBaseUrl: z.string(), conversationId: z.string() });

const staffCommand = defineCommand({
  name: "load_communication_staff",
  args: apiArgs,
  reply: z.array(staffMemberSchema),
});
const conversationsCommand = defineCommand({
  name: "load_communication_conversations",
  args: apiArgs,
  reply: z.array(conversationSchema),
});
const messagesCommand = defineCommand({
  name: "load_communication_messages",
  args: conversationArgs,
  reply: messagePageSchema,
});
const createCommand = defineCommand({
  name: "create_communication_conversation",
  args: z.object({
    apiBaseUrl: z.string(),
    input: z.object({
      participantIds: z.array(z.string()),
      title: z.string().optional(),
      clientReference: z.string().optional(),
    }),
  }),
  reply: z.object({ id: z.string() }),
});
const sendCommand = defineCommand({
  name: "send_communication_message",
  args: z.object({
    apiBaseUrl: z.string(),
    input: z.object({ conversationId: z.string(), body: z.string(), clientReference: z.string() }),
  }),
  reply: staffMessageSchema,
});
const markReadCommand = defineCommand({
  name: "mark_communication_read",
  args: conversationArgs,
  reply: z.unknown(),
});

export function loadCommunicationStaff(): Promise<StaffMember[]> {
  return staffCommand({ apiBaseUrl: API_BASE_URL });
}

export function loadCommunicationConversations(): Promise<Conversation[]> {
  return conversationsCommand({ apiBaseUrl: API_BASE_URL });
}

export function loadCommunicationMessages(conversationId: string): Promise<MessagePage> {
  return messagesCommand({ apiBaseUrl: API_BASE_URL, conversationId });
}

/**
 * Starts a conversation; a title or reference of undefined is left out of the
 * input. The caller keeps `clientReference` with the dialog's choices, so a
 * creation retried after a lost answer is the same conversation to the cloud.
 */
export async function createCommunicationConversation(
  participantIds: string[],
  title?: string,
  clientReference?: string,
): Promise<string> {
  const input = {
    participantIds,
    ...(title === undefined ? {} : { title }),
    ...(clientReference === undefined ? {} : { clientReference }),
  };
  const created = await createCommand({ apiBaseUrl: API_BASE_URL, input });
  return created.id;
}

/**
 * Sends one message. The caller keeps `clientReference` with its draft, so a
 * send retried after a lost answer is the same message to the cloud.
 */
export function sendCommunicationMessage(
  conversationId: string,
  body: string,
  clientReference: string,
): Promise<StaffMessage> {
  return sendCommand({ apiBaseUrl: API_BASE_URL, input: { conversationId, body, clientReference } });
}

export async function markCommunicationRead(conversationId: string): Promise<void> {
  await markReadCommand({ apiBaseUrl: API_BASE_URL, conversationId });
}
