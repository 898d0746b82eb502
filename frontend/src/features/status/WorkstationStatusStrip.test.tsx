import { render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import type { CloudHealth, DesktopStatus } from "../../lib/status-commands";
import { health, STATUS } from "../../test/fixtures";
import { WorkstationStatusStrip } from "./WorkstationStatusStrip";

const EMAIL = "ama.mensah@harbourview.example";

/** Each tile as "label | value | detail", in the order shown. */
function tiles(healthRecord: CloudHealth | null, status: DesktopStatus | null): string[] {
  render(<WorkstationStatusStrip health={healthRecord} status={status} email={EMAIL} />);
  const strip = screen.getByRole("region", { name: "Workstation status" });
  return Array.from(strip.children).map((tile) =>
    Array.from(tile.querySelectorAll("p"))
      .map((line) => line.textContent)
      .join(" | "),
  );
}

describe("WorkstationStatusStrip", () => {
  it("shows its placeholders before the first status and health", () => {
    expect(tiles(null, null)).toEqual([
      "Cloud connection | Offline | Checking secure API",
      "Local database | Schema v— | Protected local storage",
      "Sync queue | Clear | Not synced yet",
      `Workstation | Approved | ${EMAIL}`,
    ]);
  });

  it.each([
    ["AVAILABLE", 41, "Cloud connection | Available | 41 ms"],
    ["DEGRADED", 230, "Cloud connection | Offline | 230 ms"],
    ["UNREACHABLE", 5004, "Cloud connection | Offline | 5004 ms"],
  ] as const)("reads a %s answer", (state, latencyMs, expected) => {
    expect(tiles({ ...health(state), latencyMs }, STATUS)[0]).toBe(expected);
  });

  it.each([
    ["pending work and conflicts", { pendingOperations: 3, conflicts: 2, lastSuccessfulSyncAt: "2026-01-05T10:00:00.000Z" }, "Sync queue | 3 waiting | 2 need review"],
    ["an unreadable last-sync time", { pendingOperations: 0, conflicts: 0, lastSuccessfulSyncAt: "yesterday-ish" }, "Sync queue | Clear | Sync time unavailable"],
    ["an empty last-sync time", { lastSuccessfulSyncAt: "" }, "Sync queue | Clear | Not synced yet"],
  ])("reads a status with %s", (_what, change, expected) => {
    expect(tiles(null, { ...STATUS, ...change })[2]).toBe(expected);
  });

  it("shows the schema, the storage label and the last sync in the user's locale", () => {
    const shown = tiles(health("AVAILABLE"), { ...STATUS, lastSuccessfulSyncAt: "2026-01-05T10:00:00.000Z" });
    expect(shown[1]).toBe("Local database | Schema v3 | AES-256-GCM · OS credential vault");
    const expected = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" }).format(
      new Date("2026-01-05T10:00:00.000Z"),
    );
    expect(shown[2]).toBe(`Sync queue | Clear | ${expected}`);
    expect(within(screen.getByRole("region")).getByText(expected)).toHaveClass("truncate");
  });
});
