import { z } from "zod";

/** One queued change as the backend lists it. */
export const outboxOperationSchema = z.object({
  operationId: z.string(),
  aggregateType: z.string(),
  aggregateId: z.string(),
  operationType: z.string(),
  payload: z.unknown(),
  status: z.enum(["PENDING", "SYNCING", "CONFLICT"]),
  attempts: z.number(),
  createdAt: z.string(),
  // Present on every row, null until a conflict is recorded.
  lastErrorCode: z.string().nullable(),
});

export type OutboxOperation = z.infer<typeof outboxOperationSchema>;
