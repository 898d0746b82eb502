import { z } from "zod";
import { announceOutboxSynced, cloudRequestTicket, reportCloudHealth } from "./cloud-state";
import { cloudHealthSchema, type CloudHealth } from "./cloud-health-record";
import { outboxOperationSchema, type OutboxOperation } from "./outbox-operation";
import { defineCommand, noArguments } from "./define-command";

export const desktopStatusSchema = z.object({
  deviceId: z.uuid(),
  propertyId: z.string().nullable(),
  schemaVersion: z.int().positive(),
  pendingOperations: z.int().nonnegative(),
  conflicts: z.int().nonnegative(),
  lastSuccessfulSyncAt: z.string().nullable(),
  storageProtection: z.string().min(1),
  // Queued work of other users, waiting for their author to sign in; only
  // counted, never listed (their payloads are theirs alone).
  awaitingOtherUsers: z.int().nonnegative().default(0),
});

export type DesktopStatus = z.infer<typeof desktopStatusSchema>;

export { cloudHealthSchema, type CloudHealth } from "./cloud-health-record";
export { outboxOperationSchema, type OutboxOperation } from "./outbox-operation";

const outboxListSchema = z.array(outboxOperationSchema);
const apiArgs = z.object({ apiBaseUrl: z.string() });
// The status strip shows these failures as they come: bare backend text, or
// the schema's issue list.
const asTheyCome = (failure: unknown) => failure;
const operationArgs = z.object({ operationId: z.string() });

const statusCommand = defineCommand({ name: "get_desktop_status", args: noArguments, reply: desktopStatusSchema, mapFailure: asTheyCome });
const healthCommand = defineCommand({ name: "check_cloud_health", args: apiArgs, reply: cloudHealthSchema, mapFailure: asTheyCome });
const syncCommand = defineCommand({ name: "sync_desktop_outbox", args: apiArgs, reply: outboxListSchema, mapFailure: asTheyCome });
const outboxCommand = defineCommand({ name: "get_desktop_outbox", args: noArguments, reply: outboxListSchema, mapFailure: asTheyCome });
const retryCommand = defineCommand({ name: "retry_desktop_operation", args: operationArgs, reply: outboxListSchema, mapFailure: asTheyCome });
const discardCommand = defineCommand({ name: "discard_desktop_operation", args: operationArgs, reply: outboxListSchema, mapFailure: asTheyCome });

export function getDesktopStatus(): Promise<DesktopStatus> {
  return statusCommand({});
}

/** Probes the cloud; the answer also becomes the health record every screen shows. */
export async function checkCloudHealth(apiBaseUrl: string): Promise<CloudHealth> {
  const ticket = cloudRequestTicket();
  const health = await healthCommand({ apiBaseUrl });
  reportCloudHealth(health, ticket);
  return health;
}

/** Replays the outbox; the screens that queued work hear how the run left it. */
export async function syncDesktopOutbox(apiBaseUrl: string): Promise<OutboxOperation[]> {
  const operations = await syncCommand({ apiBaseUrl });
  announceOutboxSynced(operations);
  return operations;
}

export function getDesktopOutbox(): Promise<OutboxOperation[]> {
  return outboxCommand({});
}

/** Puts a conflicted change back in the queue; the next replay sends it. */
export function retryDesktopOperation(operationId: string): Promise<OutboxOperation[]> {
  return retryCommand({ operationId });
}

/** Drops a conflicted change for good, keeping the cloud's version. */
export function discardDesktopOperation(operationId: string): Promise<OutboxOperation[]> {
  return discardCommand({ operationId });
}
