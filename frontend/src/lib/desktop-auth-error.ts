import { z } from "zod";

/** The error every session wrapper fails with; carries the backend's code. */
export class DesktopAuthError extends Error {
  readonly code: string;

  constructor(code: string, message: string) {
    super(message);
    this.name = "DesktopAuthError";
    this.code = code;
  }
}

/** Recognises a backend {code, message} record in a rejected command call. */
export const commandErrorSchema = z.object({
  code: z.string(),
  message: z.string(),
});

export const FALLBACK_AUTH_ERROR_CODE = "DESKTOP_AUTH_ERROR";
export const FALLBACK_AUTH_ERROR_MESSAGE =
  "The desktop authentication request could not be completed.";

export function toDesktopAuthError(failure: unknown): DesktopAuthError {
  const record = commandErrorSchema.safeParse(failure);
  if (record.success) {
    return new DesktopAuthError(record.data.code, record.data.message);
  }
  return new DesktopAuthError(FALLBACK_AUTH_ERROR_CODE, FALLBACK_AUTH_ERROR_MESSAGE);
}
