import { z } from "zod";
import { invokeCommand } from "./invoke-command";

export const desktopStatusSchema = z.object({
  deviceId: z.uuid(),
  propertyId: z.string().nullable(),
  schemaVersion: z.int().positive(),
  pendingOperations: z.int().nonnegative(),
  conflicts: z.int().nonnegative(),
  lastSuccessfulSyncAt: z.string().nullable(),
  storageProtection: z.string().min(1),
});

export type DesktopStatus = z.infer<typeof desktopStatusSchema>;

export const cloudHealthSchema = z.object({
  state: z.enum(["AVAILABLE", "DEGRADED", "UNREACHABLE"]),
  statusCode: z.int().nullable(),
  latencyMs: z.int().nonnegative(),
  message: z.string(),
});

export type CloudHealth = z.infer<typeof cloudHealthSchema>;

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

const outboxListSchema = z.array(outboxOperationSchema);

export async function getDesktopStatus(): Promise<DesktopStatus> {
  return desktopStatusSchema.parse(await invokeCommand("get_desktop_status"));
}

export async function checkCloudHealth(apiBaseUrl: string): Promise<CloudHealth> {
  return cloudHealthSchema.parse(await invokeCommand("check_cloud_health", { apiBaseUrl }));
}

export async function syncDesktopOutbox(apiBaseUrl: string): Promise<OutboxOperation[]> {
  return outboxListSchema.parse(await invokeCommand("sync_desktop_outbox", { apiBaseUrl }));
}

export async function getDesktopOutbox(): Promise<OutboxOperation[]> {
  return outboxListSchema.parse(await invokeCommand("get_desktop_outbox"));
}

/** Puts a conflicted change back in the queue; the next replay sends it. */
export async function retryDesktopOperation(operationId: string): Promise<OutboxOperation[]> {
  return outboxListSchema.parse(await invokeCommand("retry_desktop_operation", { operationId }));
}

/** Drops a conflicted change for good, keeping the cloud's version. */
export async function discardDesktopOperation(operationId: string): Promise<OutboxOperation[]> {
  return outboxListSchema.parse(await invokeCommand("discard_desktop_operation", { operationId }));
}
