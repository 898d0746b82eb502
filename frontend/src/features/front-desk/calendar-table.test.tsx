import { render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { frontDeskData, guest, reservation, stay } from "../operations/test-fixtures";
import * as table from "./calendar-table";
import type { PendingReservation } from "./pending-reservations";
import { ReservationCalendar } from "./ReservationCalendar";

vi.mock("./calendar-table", async (original) => {
  const actual = await original<typeof import("./calendar-table")>();
  return { ...actual, calendarIndex: vi.fn(actual.calendarIndex) };
});

function request(id: string, roomIds: string[], lastName: string, status: PendingReservation["status"] = "PENDING"): PendingReservation {
  return {
    operationId: `op-${id}`,
    status,
    createdAt: "2026-12-16T10:00:00.000Z",
    guest: { firstName: "Tolu", lastName },
    rooms: roomIds.map((roomId) => ({ roomId, adults: 1, children: 0 })),
    arrivalDate: "2026-12-18",
    departureDate: "2026-12-20",
    adults: roomIds.length,
    children: 0,
  };
}

const DAYS = ["2026-12-16", "2026-12-17", "2026-12-18", "2026-12-19", "2026-12-20"];

describe("the calendar's table", () => {
  const data = frontDeskData({
    reservations: [
      // One booking over two rooms fills both.
      reservation("two", [["r101", "101"], ["r103", "103"]], { arrivalDate: "2026-12-19", departureDate: "2026-12-20" }),
      reservation("gone", [["r102", "102"]], { status: "CANCELLED", arrivalDate: "2026-12-16", departureDate: "2026-12-20" }),
      reservation("bad", [["r102", "102"]], { arrivalDate: "soon", departureDate: "2026-12-20" }),
    ],
    stays: [
      stay("in", "r101", "101", { scheduledArrival: "2026-12-15", scheduledDeparture: "2026-12-17", primaryGuest: guest("Ama", "Stay") }),
      stay("out", "r102", "102", { status: "CHECKED_OUT", scheduledArrival: "2026-12-15", scheduledDeparture: "2026-12-20" }),
    ],
  });
  const pending = [request("refused", ["r102"], "Refused", "CONFLICT"), request("local", ["r102", "r101"], "Local")];
  const sent = [request("sent", ["r103"], "Sent")];

  it("fills each cell with the first holder by the calendar's order, over every room and day", () => {
    const cells = table.calendarTable(table.calendarIndex(data, pending, sent), data.rooms, DAYS);
    expect(cells.map((row) => row.map((cell) => cell?.name ?? null))).toEqual([
      // r101: the stay until its departure day, the local request, then the reservation before the request.
      ["Ama Stay", null, "Tolu Local", "Efua Owusu", null],
      // r102: cancelled, unreadable and refused bookings hold nothing.
      [null, null, "Tolu Local", "Tolu Local", null],
      // r103: a request sent and not in the snapshot yet, behind the reservation.
      [null, null, "Tolu Sent", "Efua Owusu", null],
    ]);
    expect(cells[2]![2]!.title).toBe(table.SENT_NOT_SHOWN_TITLE);
    expect(cells[1]![2]!.title).toBe(table.LOCAL_REQUEST_TITLE);
  });

  it("is read once per snapshot and local requests, not when the screen draws again or the week moves", () => {
    const index = vi.mocked(table.calendarIndex);
    index.mockClear();
    const now = new Date(2026, 11, 17, 10);
    const { rerender } = render(<ReservationCalendar data={data} pending={pending} sent={sent} offset={0} now={now} />);
    rerender(<ReservationCalendar data={data} pending={pending} sent={sent} offset={0} now={now} />);
    rerender(<ReservationCalendar data={data} pending={pending} sent={sent} offset={7} now={now} />);
    expect(index).toHaveBeenCalledTimes(1);
    rerender(<ReservationCalendar data={data} pending={[...pending, request("more", ["r103"], "More")]} sent={sent} offset={7} now={now} />);
    expect(index).toHaveBeenCalledTimes(2);
    const rows = within(screen.getByRole("table", { name: "Room calendar" })).getAllByRole("row");
    expect(rows[0]!.querySelectorAll("th")[1]).toHaveAttribute("data-day", "2026-12-24");
  });
});
