import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, describe, expect, it, vi } from "vitest";
import { z } from "zod";
import { COMMAND_NAMES } from "./command-names";
import { COMMAND_FAILED_CODE, REPLY_INVALID_CODE, defineCommand } from "./define-command";
import { DesktopAuthError } from "./desktop-auth-error";

function installChannel(invoke: (cmd: string, args: object) => Promise<unknown>) {
  window.__KORVANE_IPC__ = { invoke: vi.fn(invoke) };
  return window.__KORVANE_IPC__.invoke as ReturnType<typeof vi.fn>;
}

afterEach(() => {
  delete window.__KORVANE_IPC__;
});

const echo = defineCommand({
  name: "load_owner_house",
  args: z.object({ apiBaseUrl: z.string(), month: z.string() }),
  reply: z.object({ balance: z.number() }),
});

describe("defineCommand", () => {
  it("sends the checked arguments and returns the parsed reply", async () => {
    const invoke = installChannel(async () => ({ balance: 12.5, extra: true }));
    await expect(echo({ apiBaseUrl: "http://x/api/v1", month: "2026-12" })).resolves.toEqual({ balance: 12.5 });
    expect(invoke).toHaveBeenCalledWith("load_owner_house", { apiBaseUrl: "http://x/api/v1", month: "2026-12" });
  });

  it.each([
    ["a {code, message} record", { code: "DESKTOP_AUTH_REQUIRED", message: "Sign in first." }, "DESKTOP_AUTH_REQUIRED", "Sign in first."],
    ["bare text", "The print service could not list the installed printers.", COMMAND_FAILED_CODE, "The print service could not list the installed printers."],
    ["an unknown value", 42, COMMAND_FAILED_CODE, "The desktop command could not be completed."],
  ])("turns %s into one DesktopAuthError", async (_label, failure, code, message) => {
    installChannel(async () => Promise.reject(failure));
    const error = await echo({ apiBaseUrl: "a", month: "b" }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(DesktopAuthError);
    expect(error).toMatchObject({ code, message });
  });

  it("refuses a reply of the wrong shape with one sentence naming its first problem", async () => {
    installChannel(async () => ({ balance: "12.50" }));
    const error = await echo({ apiBaseUrl: "a", month: "b" }).catch((e: unknown) => e);
    expect(error).toMatchObject({
      code: REPLY_INVALID_CODE,
      message: "The reply from the desktop service could not be used: at balance, invalid input: expected number, received string.",
    });
  });

  it("never calls the backend with arguments that do not match", async () => {
    const invoke = installChannel(async () => ({ balance: 1 }));
    await expect(echo({ apiBaseUrl: "a" } as never)).rejects.toBeInstanceOf(DesktopAuthError);
    expect(invoke).not.toHaveBeenCalled();
  });
});

describe("the page's command names", () => {
  it("are exactly the backend's signature table, in its order", () => {
    const table = readFileSync(resolve(__dirname, "../../../src/commands/command_table.cpp"), "utf8");
    const body = table.slice(table.indexOf("kCommands[] = {"));
    const backendNames = [...body.matchAll(/^\s*\{"([a-z_]+)", (?:Sync|Async),/gm)].map((m) => m[1]);
    expect(backendNames.length).toBeGreaterThan(0);
    expect([...COMMAND_NAMES]).toEqual(backendNames);
  });
});
