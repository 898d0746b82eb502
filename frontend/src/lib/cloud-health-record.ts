import { z } from "zod";

/** The cloud's health as the probe answers it and every screen shows it. */
export const cloudHealthSchema = z.object({
  state: z.enum(["AVAILABLE", "DEGRADED", "UNREACHABLE"]),
  statusCode: z.int().nullable(),
  latencyMs: z.int().nonnegative(),
  message: z.string(),
});

export type CloudHealth = z.infer<typeof cloudHealthSchema>;
