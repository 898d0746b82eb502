import { waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { CloudHealth } from "./cloud-health";
import { outcomeOfFailure, outcomeOfReply } from "./cloud-outcome";
import {
  cloudRequestTicket,
  currentCloudHealth,
  onCloudRegained,
  reportCloudAnswered,
  reportCloudHealth,
  reportCloudUnreachable,
} from "./cloud-state";
import { getDesktopStatus, checkCloudHealth } from "./status-commands";
import { loadOperationalSnapshot, submitFrontDeskAction, submitOperationalMutation } from "../features/operations/operations-commands";
import { loadOwnerHouse } from "../features/owner-house/owner-house-commands";
import { STATUS, deferred, health, installFakeBackend } from "../test/fixtures";

describe("what a command's outcome says about the cloud", () => {
  it.each([
    ["a snapshot from the cloud", "load_operational_snapshot", { source: "CLOUD" }, "ANSWERED"],
    ["a snapshot from the saved copy", "load_operational_snapshot", { source: "CACHE" }, "UNREACHABLE"],
    ["a POS bootstrap from the saved copy", "load_pos_bootstrap", { source: "CACHE" }, "UNREACHABLE"],
    ["an order queued locally", "submit_pos_order", { state: "QUEUED" }, "IN_DOUBT"],
    ["a change queued locally (the cloud away, a 5xx or a late answer)", "submit_operational_mutation", { state: "QUEUED" }, "IN_DOUBT"],
    ["a reservation the cloud confirmed", "submit_operational_mutation", { state: "SYNCED" }, "ANSWERED"],
    ["a reservation the cloud refused", "submit_operational_mutation", { state: "CONFLICT" }, "ANSWERED"],
    ["a cloud-only read", "load_owner_house", {}, "ANSWERED"],
    ["a local status read", "get_desktop_status", {}, "UNKNOWN"],
    ["a session restore, which may answer offline", "restore_desktop_session", {}, "UNKNOWN"],
    ["an outbox replay", "sync_desktop_outbox", [], "UNKNOWN"],
  ] as const)("%s", (_label, name, reply, expected) => {
    expect(outcomeOfReply(name, reply)).toBe(expected);
  });

  it.each([
    [{ code: "DESKTOP_CLOUD_UNREACHABLE", message: "x" }, "UNREACHABLE"],
    [{ code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD", message: "The cloud did not confirm this change." }, "IN_DOUBT"],
    [{ code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD", message: "This confirmation needs a live cloud connection and was not saved." }, "UNREACHABLE"],
    [{ code: "DESKTOP_OPERATIONAL_CACHE_EMPTY", message: "x" }, "UNREACHABLE"],
    [{ code: "ROOM_NOT_AVAILABLE", message: "taken" }, "ANSWERED"],
    [{ code: "DESKTOP_API_REQUEST_FAILED", message: "Bad gateway" }, "UNKNOWN"],
    [{ code: "DESKTOP_API_RESPONSE_INVALID", message: "x" }, "UNKNOWN"],
    [{ code: "DESKTOP_PERMISSION_DENIED", message: "x" }, "UNKNOWN"],
    ["Argument apiBaseUrl is missing", "UNKNOWN"],
  ] as const)("failure %j", (failure, expected) => {
    expect(outcomeOfFailure(failure)).toBe(expected);
  });
});

describe("the shared cloud health record", () => {
  it("turns offline at once when a screen's command finds the cloud unreachable, and back when one is answered", async () => {
    let source = "CACHE";
    installFakeBackend({
      check_cloud_health: () => health("AVAILABLE"),
      load_operational_snapshot: () => ({ data: { rooms: [] }, source, cachedAt: "" }),
      get_desktop_status: () => STATUS,
    });
    const regained = vi.fn();
    onCloudRegained(regained);
    await checkCloudHealth("http://127.0.0.1:1/api/v1");
    expect(currentCloudHealth()?.state).toBe("AVAILABLE");

    await loadOperationalSnapshot("http://127.0.0.1:1/api/v1", "FRONT_DESK");
    expect(currentCloudHealth()).toMatchObject({ state: "UNREACHABLE", statusCode: null });
    // A local command says nothing about the cloud.
    await getDesktopStatus();
    expect(currentCloudHealth()?.state).toBe("UNREACHABLE");
    expect(regained).not.toHaveBeenCalled();

    source = "CLOUD";
    await loadOperationalSnapshot("http://127.0.0.1:1/api/v1", "FRONT_DESK");
    expect(currentCloudHealth()?.state).toBe("AVAILABLE");
    expect(regained).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a change queued", { submit_operational_mutation: () => ({ operationId: "op", state: "QUEUED", data: null, message: "Saved locally and waiting to sync." }) }],
    ["a front-desk action left unconfirmed", { submit_front_desk_action: () => Promise.reject({ code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD", message: "The cloud did not confirm this change." }) }],
  ] as const)("after %s, turns nothing offline itself: the probe is asked and its word shown, and nothing is replayed", async (_label, handlers) => {
    let probeSays: CloudHealth["state"] = "AVAILABLE";
    const backend = installFakeBackend({ check_cloud_health: () => health(probeSays), sync_desktop_outbox: () => [], ...handlers });
    const api = "http://127.0.0.1:1/api/v1";
    await checkCloudHealth(api);
    const regained = vi.fn();
    onCloudRegained(regained);
    const send = () =>
      "submit_operational_mutation" in handlers
        ? submitOperationalMutation(api, { kind: "ATTENDANCE_RECORD", aggregateId: "e1-2026-12-17", payload: {} })
        : submitFrontDeskAction(api, { kind: "ROOM_STATUS", resourceId: "r1", payload: { status: "DIRTY" } }).catch(() => undefined);

    // A 5xx or a late answer: the probe finds the cloud answering.
    await send();
    expect(currentCloudHealth()?.state).toBe("AVAILABLE");
    await waitFor(() => expect(backend.commandsCalled().filter((name) => name === "check_cloud_health")).toHaveLength(2));
    // The cloud really is away: the probe says so, and only then is it shown.
    probeSays = "UNREACHABLE";
    await send();
    await waitFor(() => expect(currentCloudHealth()?.state).toBe("UNREACHABLE"));
    expect(backend.commandsCalled()).not.toContain("sync_desktop_outbox");
    expect(regained).not.toHaveBeenCalled();
  });

  it("takes a front-desk action that never left the workstation as the cloud unreachable", async () => {
    installFakeBackend({
      submit_front_desk_action: () =>
        Promise.reject({ code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD", message: "This confirmation needs a live cloud connection and was not saved." }),
    });
    await submitFrontDeskAction("http://127.0.0.1:1/api/v1", { kind: "ROOM_STATUS", resourceId: "r1", payload: { status: "DIRTY" } }).catch(() => undefined);
    expect(currentCloudHealth()?.state).toBe("UNREACHABLE");
  });

  it("takes an unreachable failure of a cloud-only command even though the command fails", async () => {
    installFakeBackend({
      load_owner_house: () => Promise.reject({ code: "DESKTOP_CLOUD_UNREACHABLE", message: "The cloud API cannot be reached." }),
    });
    await expect(loadOwnerHouse("2026-01")).rejects.toMatchObject({ code: "DESKTOP_CLOUD_UNREACHABLE" });
    expect(currentCloudHealth()?.state).toBe("UNREACHABLE");
  });

  it("drops the answer of a probe that started before a newer command reported", async () => {
    const probe = deferred();
    installFakeBackend({
      check_cloud_health: () => probe.promise,
      load_operational_snapshot: () => ({ data: { rooms: [] }, source: "CACHE", cachedAt: "" }),
    });
    const probing = checkCloudHealth("http://127.0.0.1:1/api/v1");
    await loadOperationalSnapshot("http://127.0.0.1:1/api/v1", "FRONT_DESK");
    probe.resolve(health("AVAILABLE"));
    await probing;
    expect(currentCloudHealth()?.state).toBe("UNREACHABLE");
  });

  it("keeps a DEGRADED probe answer when a command is answered, and never announces a regain it did not see", () => {
    const regained = vi.fn();
    onCloudRegained(regained);
    reportCloudHealth(health("DEGRADED"), cloudRequestTicket());
    reportCloudAnswered(cloudRequestTicket(), 40);
    expect(currentCloudHealth()?.state).toBe("DEGRADED");
    reportCloudUnreachable(cloudRequestTicket(), 3);
    reportCloudHealth(health("AVAILABLE"), cloudRequestTicket());
    expect(currentCloudHealth()?.state).toBe("AVAILABLE");
    // The root's own probe brought it back: the root already knows.
    expect(regained).not.toHaveBeenCalled();
  });
});
