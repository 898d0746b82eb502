import { ZodError } from "zod";
import { describe, expect, it } from "vitest";
import { health, installFakeBackend, STATUS } from "../test/fixtures";
import {
  checkCloudHealth,
  getDesktopStatus,
  outboxOperationSchema,
  syncDesktopOutbox,
} from "./status-commands";

const OPERATION = {
  operationId: "0d5c2f3e-8a1b-4c6d-9e0f-1a2b3c4d5e6f",
  aggregateType: "POS_ORDER",
  aggregateId: "DESKTOP-abc",
  operationType: "POS_ORDER_CREATE",
  payload: { outlet: "BAR", order: {} },
  status: "PENDING",
  attempts: 0,
  createdAt: "2026-01-05T10:00:00.000Z",
  lastErrorCode: null,
};

describe("status wrappers", () => {
  it("check the status and drop undeclared fields", async () => {
    const backend = installFakeBackend({ get_desktop_status: () => ({ ...STATUS, note: "x" }) });
    await expect(getDesktopStatus()).resolves.toEqual(STATUS);
    expect(backend.calls).toEqual([{ command: "get_desktop_status", args: {} }]);
  });

  it("reads a status without the other users' count as none waiting", async () => {
    const { awaitingOtherUsers: _left, ...older } = { ...STATUS, awaitingOtherUsers: 4 };
    installFakeBackend({ get_desktop_status: () => older });
    await expect(getDesktopStatus()).resolves.toEqual({ ...STATUS, awaitingOtherUsers: 0 });
  });

  it.each([
    ["a device id that is not a UUID", { deviceId: "device-1" }],
    ["a negative count of other users' work", { awaitingOtherUsers: -2 }],
    ["schema version 0", { schemaVersion: 0 }],
    ["a fractional count", { pendingOperations: 1.5 }],
    ["a negative conflict count", { conflicts: -1 }],
    ["an empty protection label", { storageProtection: "" }],
    ["a missing last sync key", { lastSuccessfulSyncAt: undefined }],
  ])("refuse a status with %s, with the issue list as JSON text", async (_why, change) => {
    installFakeBackend({ get_desktop_status: () => ({ ...STATUS, ...change }) });
    const failure = await getDesktopStatus().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(ZodError);
    const issues = JSON.parse((failure as ZodError).message) as Array<{ path: unknown[] }>;
    expect(issues[0]?.path).toEqual([Object.keys(change)[0]]);
  });

  it("passes the command's bare failure text through unchanged", async () => {
    installFakeBackend({
      get_desktop_status: () => Promise.reject("The desktop identity is unavailable."),
    });
    await expect(getDesktopStatus()).rejects.toBe("The desktop identity is unavailable.");
  });

  it("checks cloud health and the synchronised outbox", async () => {
    const backend = installFakeBackend({
      check_cloud_health: () => health("DEGRADED"),
      sync_desktop_outbox: () => [OPERATION],
    });
    await expect(checkCloudHealth("https://c.example/api/v1")).resolves.toEqual(health("DEGRADED"));
    await expect(syncDesktopOutbox("https://c.example/api/v1")).resolves.toEqual([OPERATION]);
    expect(backend.calls.map((call) => call.args)).toEqual([
      { apiBaseUrl: "https://c.example/api/v1" },
      { apiBaseUrl: "https://c.example/api/v1" },
    ]);
  });

  it.each([
    ["an unknown health state", { ...health("AVAILABLE"), state: "UP" }],
    ["a negative latency", { ...health("AVAILABLE"), latencyMs: -1 }],
  ])("refuse %s", async (_why, reply) => {
    installFakeBackend({ check_cloud_health: () => reply });
    await expect(checkCloudHealth("https://c.example/api/v1")).rejects.toBeInstanceOf(ZodError);
  });

  it("requires the lastErrorCode key on an outbox row", () => {
    const { lastErrorCode: _dropped, ...withoutKey } = OPERATION;
    expect(outboxOperationSchema.safeParse(withoutKey).success).toBe(false);
    expect(outboxOperationSchema.safeParse({ ...OPERATION, status: "DONE" }).success).toBe(false);
  });
});
