import { render, screen, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { operation } from "../../test/fixtures";
import { localDayKey } from "../operations/calendar-days";
import { frontDeskData, reservation, stay } from "../operations/test-fixtures";
import { pendingReservationFromOutbox, type PendingReservation } from "./pending-reservations";
import { ReservationCalendar, calendarCell } from "./ReservationCalendar";

function pending(status: PendingReservation["status"], roomId: string, arrivalDate: string, departureDate: string): PendingReservation {
  return {
    operationId: `op-${status}`,
    status,
    createdAt: "2026-12-16T10:00:00.000Z",
    guest: { firstName: "Tolu", lastName: status === "CONFLICT" ? "Conflict" : "Local" },
    rooms: [{ roomId, adults: 1, children: 0 }],
    arrivalDate,
    departureDate,
    adults: 1,
    children: 0,
  };
}

describe("calendar cells", () => {
  const data = frontDeskData({
    reservations: [
      reservation("a", [["r101", "101"]], { arrivalDate: "2026-12-17", departureDate: "2026-12-19" }),
      reservation("x", [["r102", "102"]], { status: "CANCELLED", arrivalDate: "2026-12-17", departureDate: "2026-12-19" }),
      reservation("d", [["r103", "103"]], { arrivalDate: "2026-12-20", departureDate: "2026-12-20", primaryGuest: { firstName: "Same", lastName: "Day" } }),
    ],
    stays: [stay("s1", "r101", "101", { scheduledArrival: "2026-12-10", scheduledDeparture: "2026-12-18" })],
  });
  const requests = [pending("CONFLICT", "r102", "2026-12-17", "2026-12-18"), pending("PENDING", "r102", "2026-12-17", "2026-12-18")];

  it.each([
    ["a reservation before a stay in the same room", "r101", "2026-12-17", "Efua Owusu"],
    ["the departure day is free", "r101", "2026-12-19", null],
    ["a stay where no reservation holds the room", "r101", "2026-12-16", "Kwame Asante"],
    ["a local request, skipping cancelled reservations and conflicts", "r102", "2026-12-17", "Tolu Local"],
    ["nothing on a free day", "r103", "2026-12-17", null],
    ["a same-day booking on its one night", "r103", "2026-12-20", "Same Day"],
    ["nothing the day after a same-day booking", "r103", "2026-12-21", null],
  ])("shows %s", (_label, roomId, day, name) => {
    expect(calendarCell(data, requests, roomId, day)?.name ?? null).toBe(name);
  });

  it("titles a local request as awaiting sync", () => {
    expect(calendarCell(data, requests, "r102", "2026-12-17")?.title).toBe("Local reservation awaiting cloud sync");
  });

  it("shows 14 days from the offset", () => {
    const now = new Date(2026, 11, 17, 10);
    render(<ReservationCalendar data={data} pending={requests} offset={-7} now={now} />);
    const headers = within(screen.getByRole("table", { name: "Room calendar" })).getAllByRole("columnheader");
    expect(headers).toHaveLength(15);
    expect(headers[1]).toHaveAttribute("data-day", "2026-12-10");
    expect(headers[14]).toHaveAttribute("data-day", "2026-12-23");
    expect(localDayKey(now)).toBe("2026-12-17");
  });
});

describe("pendingReservationFromOutbox", () => {
  const base = { guest: { firstName: "Tolu", lastName: "Local", phone: 5 }, arrivalDate: "2026-12-17", departureDate: "2026-12-18" };

  it.each([
    ["a room list", { ...base, rooms: [{ roomId: "r1", adults: 2 }, { roomId: 7 }, { roomId: "r2", nightlyRate: 100 }] }, [
      { roomId: "r1", adults: 2, children: 0 },
      { roomId: "r2", adults: 1, children: 0, nightlyRate: 100 },
    ]],
    ["a single room id", { ...base, roomId: "r3", children: 2 }, [{ roomId: "r3", adults: 1, children: 2 }]],
  ])("reads %s", (_label, payload, rooms) => {
    const request = pendingReservationFromOutbox(operation("op-1", "PENDING", { payload }));
    expect(request?.rooms).toEqual(rooms);
    expect(request?.guest).toEqual({ firstName: "Tolu", lastName: "Local" });
    expect(request?.adults).toBe(rooms.reduce((sum, room) => sum + room.adults, 0));
  });

  it.each([
    ["no room", { ...base }],
    ["an empty room list", { ...base, rooms: [] }],
    ["a guest without a last name", { ...base, guest: { firstName: "Tolu" }, roomId: "r1" }],
    ["a date that is not text", { ...base, arrivalDate: 20261217, roomId: "r1" }],
    ["a payload that is not an object", "RESERVATION"],
  ])("skips %s", (_label, payload) => {
    expect(pendingReservationFromOutbox(operation("op-1", "PENDING", { payload }))).toBeNull();
  });

  it("skips other kinds of change", () => {
    const payload = { ...base, roomId: "r1" };
    expect(pendingReservationFromOutbox(operation("op-1", "PENDING", { payload, operationType: "ATTENDANCE_RECORD" }))).toBeNull();
  });
});
