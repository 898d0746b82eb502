import { z } from "zod";
import { defineCommand } from "./define-command";
import { toDesktopAuthError } from "./desktop-auth-error";

const nonEmptyText = z.string().min(1);

export const desktopSessionSchema = z.object({
  user: z.object({
    id: nonEmptyText,
    email: z.email(),
    firstName: z.string(),
    lastName: z.string(),
  }),
  property: z.object({
    id: nonEmptyText,
    name: nonEmptyText,
    currency: nonEmptyText,
    timezone: nonEmptyText,
  }),
  roles: z.array(z.string()),
  permissions: z.array(z.string()),
  connection: z.enum(["ONLINE", "OFFLINE"]),
});

export type DesktopSession = z.infer<typeof desktopSessionSchema>;

export interface LoginInput {
  apiBaseUrl: string;
  email: string;
  password: string;
  rememberDevice: boolean;
}

// Session failures that are not the backend's own record read as a failed sign-in request.
const sessionFallback = toDesktopAuthError;
const apiArgs = z.object({ apiBaseUrl: z.string() });

export const loginDesktop: (input: LoginInput) => Promise<DesktopSession> = defineCommand({
  name: "login_desktop",
  args: z.object({ apiBaseUrl: z.string(), email: z.string(), password: z.string(), rememberDevice: z.boolean() }),
  reply: desktopSessionSchema,
  mapFailure: sessionFallback,
});

const restoreCommand = defineCommand({
  name: "restore_desktop_session",
  args: apiArgs,
  reply: desktopSessionSchema.nullable(),
  mapFailure: sessionFallback,
});

export function restoreDesktopSession(apiBaseUrl: string): Promise<DesktopSession | null> {
  return restoreCommand({ apiBaseUrl });
}

const unlockCommand = defineCommand({
  name: "unlock_desktop",
  args: z.object({ password: z.string() }),
  reply: desktopSessionSchema,
  mapFailure: sessionFallback,
});

export function unlockDesktop(password: string): Promise<DesktopSession> {
  return unlockCommand({ password });
}

const logoutCommand = defineCommand({
  name: "logout_desktop",
  args: apiArgs,
  reply: z.unknown(),
  mapFailure: sessionFallback,
});

export async function logoutDesktop(apiBaseUrl: string): Promise<void> {
  await logoutCommand({ apiBaseUrl });
}
