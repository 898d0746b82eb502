import { render, screen } from "@testing-library/react";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { buildLocalBooking } from "../front-desk/pending-reservations";
import { formatShortDate, isToday } from "../front-desk/front-desk-format";
import { ManageStayForm } from "../front-desk/ManageStayForm";
import { propertyDayKey } from "../overview/dashboard-figures";
import { formatAreaDate } from "./area-shared";
import { dayKeyOf, localDayKey, localMidnight, nightsBetween } from "./calendar-days";
import { frontDeskData } from "./test-fixtures";

// Node applies a new TZ at once, so each block runs in its own zone.
const ORIGINAL_TZ = process.env.TZ;
function inZone(zone: string) {
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    process.env.TZ = ORIGINAL_TZ;
  });
}

describe.each([
  ["west of UTC", "America/Los_Angeles"],
  ["east of UTC", "Pacific/Auckland"],
  ["UTC", "UTC"],
])("date-only texts %s (%s)", (_label, zone) => {
  inZone(zone);

  it("are their own calendar day for the workstation and for the hotel", () => {
    expect(new Date(2026, 11, 17).toISOString().slice(11, 13)).toBe({ "America/Los_Angeles": "08", "Pacific/Auckland": "11", UTC: "00" }[zone]);
    expect(dayKeyOf("2026-12-17")).toBe("2026-12-17");
    expect(localDayKey(localMidnight("2026-12-17"))).toBe("2026-12-17");
    // The attendance "today" count compares work dates to the hotel's day.
    expect(propertyDayKey("2026-12-17", "Asia/Tokyo")).toBe("2026-12-17");
    expect(propertyDayKey("2026-12-17", "America/Los_Angeles")).toBe("2026-12-17");
  });

  it("show their own day in the registers and queues", () => {
    expect(formatAreaDate("2026-12-17")).toMatch(/17/);
    expect(formatShortDate("2026-12-17")).toMatch(/17/);
    expect(formatAreaDate("not a date")).toBe("not a date");
  });

  it("count as today on that day only", () => {
    const noon = new Date(2026, 11, 17, 12, 0);
    expect(isToday("2026-12-17", noon)).toBe(true);
    expect(isToday("2026-12-16", noon)).toBe(false);
    expect(isToday(new Date(2026, 11, 17, 23, 30).toISOString(), noon)).toBe(true);
  });

  it("give the stay's own departure day as the earliest extension", () => {
    render(
      <ManageStayForm data={frontDeskData()} stayId="s1" departure="2026-12-18" roomId="r101" onAction={async () => true} saving={false} />,
    );
    expect(screen.getByLabelText("New departure")).toHaveAttribute("min", "2026-12-18");
  });

  it("take a timed departure's local day as the earliest extension", () => {
    const departure = new Date(2026, 11, 18, 0, 30).toISOString();
    render(
      <ManageStayForm data={frontDeskData()} stayId="s1" departure={departure} roomId="r101" onAction={async () => true} saving={false} />,
    );
    expect(screen.getByLabelText("New departure")).toHaveAttribute("min", "2026-12-18");
  });
});

describe.each([
  // [zone, arrival, departure, nights] around each zone's clock change
  ["Europe/London", "2026-03-28", "2026-03-30", 2],
  ["Europe/London", "2026-10-24", "2026-10-26", 2],
  ["America/New_York", "2026-11-01", "2026-11-02", 1],
  ["America/New_York", "2026-03-07", "2026-03-09", 2],
  ["Australia/Sydney", "2026-04-04", "2026-04-06", 2],
])("nights across the clock change in %s", (zone, arrival, departure, nights) => {
  inZone(zone);

  it(`${arrival} to ${departure} is ${nights} night(s)`, () => {
    const arrivalIso = localMidnight(arrival).toISOString();
    const departureIso = localMidnight(departure).toISOString();
    expect(nightsBetween(arrivalIso, departureIso)).toBe(nights);
    expect(nightsBetween(arrival, departure)).toBe(nights);
    const booking = buildLocalBooking(
      {
        guest: { firstName: "Efua", lastName: "Owusu" },
        rooms: [{ roomId: "r101", adults: 1, children: 0 }],
        arrivalDate: arrivalIso,
        departureDate: departureIso,
        adults: 1,
        children: 0,
        depositRequired: 0,
      },
      { operationId: "abcdef12-0000-4000-8000-000000000000", state: "QUEUED", data: null, message: "" },
      frontDeskData(),
    );
    expect(booking.total).toBe(20000 * nights);
    expect(booking.reference).toBe("LOCAL-ABCDEF12");
  });
});

describe("nights", () => {
  it("counts a same-day arrival and departure as one night", () => {
    expect(nightsBetween("2026-12-17", "2026-12-17")).toBe(1);
  });
});
