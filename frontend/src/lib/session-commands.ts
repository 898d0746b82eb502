import { z } from "zod";
import { toDesktopAuthError } from "./desktop-auth-error";
import { invokeCommand } from "./invoke-command";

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

export async function loginDesktop(input: LoginInput): Promise<DesktopSession> {
  try {
    return desktopSessionSchema.parse(await invokeCommand("login_desktop", input));
  } catch (failure) {
    throw toDesktopAuthError(failure);
  }
}

export async function restoreDesktopSession(apiBaseUrl: string): Promise<DesktopSession | null> {
  try {
    const reply = await invokeCommand("restore_desktop_session", { apiBaseUrl });
    return reply === null ? null : desktopSessionSchema.parse(reply);
  } catch (failure) {
    throw toDesktopAuthError(failure);
  }
}

export async function unlockDesktop(password: string): Promise<DesktopSession> {
  try {
    return desktopSessionSchema.parse(await invokeCommand("unlock_desktop", { password }));
  } catch (failure) {
    throw toDesktopAuthError(failure);
  }
}

export async function logoutDesktop(apiBaseUrl: string): Promise<void> {
  try {
    await invokeCommand("logout_desktop", { apiBaseUrl });
  } catch (failure) {
    throw toDesktopAuthError(failure);
  }
}
