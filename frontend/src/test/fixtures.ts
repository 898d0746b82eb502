import { vi } from "vitest";
import type { DesktopSession } from "../lib/session-commands";
import type { CloudHealth, DesktopStatus, OutboxOperation } from "../lib/status-commands";

export const SESSION: DesktopSession = {
  user: { id: "user-1", email: "ama.mensah@harbourview.example", firstName: "Ama", lastName: "Mensah" },
  property: { id: "property-1", name: "Harbour View", currency: "GHS", timezone: "Africa/Accra" },
  roles: ["FRONT_OFFICE_MANAGER"],
  permissions: ["rooms.view"],
  connection: "ONLINE",
};

export const STATUS: DesktopStatus = {
  deviceId: "3f6c1f8e-2b4a-4c1d-9e7f-0a1b2c3d4e5f",
  propertyId: "property-1",
  schemaVersion: 3,
  pendingOperations: 0,
  conflicts: 0,
  lastSuccessfulSyncAt: null,
  storageProtection: "AES-256-GCM · OS credential vault",
  awaitingOtherUsers: 0,
};

export function health(state: CloudHealth["state"]): CloudHealth {
  return { state, statusCode: state === "UNREACHABLE" ? null : 200, latencyMs: 12, message: state };
}

type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeBackend {
  calls: Array<{ command: string; args: Record<string, unknown> }>;
  handlers: Partial<Record<string, Handler>>;
  commandsCalled(): string[];
}

/**
 * Installs a stand-in for the shell's command channel. Commands without a
 * handler fail the way the shell fails an unknown name.
 */
export function installFakeBackend(handlers: Partial<Record<string, Handler>> = {}): FakeBackend {
  const backend: FakeBackend = {
    calls: [],
    handlers,
    commandsCalled: () => backend.calls.map((call) => call.command),
  };
  window.__KORVANE_IPC__ = {
    invoke: vi.fn(async (command: string, args: object) => {
      backend.calls.push({ command, args: args as Record<string, unknown> });
      const handler = backend.handlers[command];
      if (handler === undefined) throw `Command ${command} not found`;
      return handler(args as Record<string, unknown>);
    }),
  };
  return backend;
}

export function operation(
  id: string,
  status: OutboxOperation["status"],
  changes: Partial<OutboxOperation> = {},
): OutboxOperation {
  return {
    operationId: id,
    aggregateType: "RESERVATION_CREATE",
    aggregateId: `DESKTOP-RES-${id}`,
    operationType: "RESERVATION_CREATE",
    payload: { guest: { firstName: "Kofi" } },
    status,
    attempts: status === "CONFLICT" ? 1 : 0,
    createdAt: "2026-01-05T10:00:00.000Z",
    lastErrorCode: status === "CONFLICT" ? "ROOM_NOT_AVAILABLE" : null,
    ...changes,
  };
}

/** A promise whose outcome the test decides, to look at a screen mid-call. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}
