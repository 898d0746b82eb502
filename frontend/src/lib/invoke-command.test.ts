import { describe, expect, it, vi } from "vitest";
import { invokeCommand } from "./invoke-command";

describe("invokeCommand", () => {
  it("hands name and arguments to the shell's channel and returns its result", async () => {
    const invoke = vi.fn().mockResolvedValue({ ok: true });
    window.__KORVANE_IPC__ = { invoke };

    await expect(invokeCommand("check_cloud_health", { apiBaseUrl: "x" })).resolves.toEqual({
      ok: true,
    });
    expect(invoke).toHaveBeenCalledWith("check_cloud_health", { apiBaseUrl: "x" });
  });

  it("sends an empty argument object for a command without arguments", async () => {
    const invoke = vi.fn().mockResolvedValue(null);
    window.__KORVANE_IPC__ = { invoke };

    await invokeCommand("get_desktop_status");
    expect(invoke).toHaveBeenCalledWith("get_desktop_status", {});
  });

  it.each([
    ["a command error record", { code: "DESKTOP_AUTH_REQUIRED", message: "Sign in first." }],
    ["a bare message", "Command load_owner_house not found"],
  ])("passes %s through unchanged", async (_kind, failure) => {
    window.__KORVANE_IPC__ = { invoke: () => Promise.reject(failure) };
    await expect(invokeCommand("load_owner_house", {})).rejects.toBe(failure);
  });

  it("rejects with an Error when the page runs without the shell", async () => {
    await expect(invokeCommand("get_desktop_status")).rejects.toThrow(
      /command channel is not available/,
    );
  });
});
