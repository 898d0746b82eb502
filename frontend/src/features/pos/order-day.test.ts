import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { localDateInputValue, orderHistoryDayRange } from "./order-day";

const HOUR = 3_600_000;
let previousZone: string | undefined;

// London moves its clocks on the last Sundays of March and October.
beforeAll(() => {
  previousZone = process.env.TZ;
  process.env.TZ = "Europe/London";
});
afterAll(() => {
  if (previousZone === undefined) delete process.env.TZ;
  else process.env.TZ = previousZone;
});

describe("orderHistoryDayRange", () => {
  it.each([
    ["2026-03-29", "2026-03-29T00:00:00.000Z", "2026-03-29T23:00:00.000Z", 23],
    ["2026-10-25", "2026-10-24T23:00:00.000Z", "2026-10-26T00:00:00.000Z", 25],
    ["2026-07-01", "2026-06-30T23:00:00.000Z", "2026-07-01T23:00:00.000Z", 24],
    ["2026-01-15", "2026-01-15T00:00:00.000Z", "2026-01-16T00:00:00.000Z", 24],
  ])("%s runs from %s to %s (%d hours)", (day, from, to, hours) => {
    const range = orderHistoryDayRange(day);
    expect(range).toEqual({ from, to });
    expect((Date.parse(range.to) - Date.parse(range.from)) / HOUR).toBe(hours);
  });

  it.each(["", "2026-02-30", "2026-13-01", "15/01/2026", "2026-1-5"])("refuses %j", (day) => {
    expect(() => orderHistoryDayRange(day)).toThrow("Choose a valid order date.");
  });

  it("names the local day, not the UTC one", () => {
    // 23:30 UTC on 31 May is already 1 June in London summer time.
    expect(localDateInputValue(new Date("2026-05-31T23:30:00Z"))).toBe("2026-06-01");
  });
});
