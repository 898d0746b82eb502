import { describe, expect, it } from "vitest";
import { localMidnight } from "../operations/calendar-days";
import { frontDeskData, reservation, room, stay } from "../operations/test-fixtures";
import type { PendingReservation } from "./pending-reservations";
import { availableRooms } from "./room-availability";

const offered = (...args: Parameters<typeof availableRooms>) => availableRooms(...args).map((entry) => entry.number);

function pending(status: PendingReservation["status"], roomId: string, arrival: string, departure: string): PendingReservation {
  return {
    operationId: `op-${status}`,
    status,
    createdAt: "2026-12-16T10:00:00.000Z",
    guest: { firstName: "Ada", lastName: "Lovelace" },
    rooms: [{ roomId, adults: 1, children: 0 }],
    arrivalDate: arrival,
    departureDate: departure,
    adults: 1,
    children: 0,
  };
}

describe("rooms offered for a new reservation (17 to 19 December)", () => {
  const arrival = "2026-12-17";
  const departure = "2026-12-19";

  it.each([
    ["a free dirty room is offered", {}, ["101", "102", "103"]],
    [
      "rooms out of service are withheld",
      { rooms: [room("r101", "101", { currentStatus: "MAINTENANCE" }), room("r102", "102", { currentStatus: "OUT_OF_ORDER" }), room("r103", "103")] },
      ["103"],
    ],
    [
      "a reservation leaving at the local midnight that starts the arrival day leaves the room free",
      { reservations: [reservation("a", [["r101", "101"]], { arrivalDate: "2026-12-15", departureDate: localMidnight("2026-12-17").toISOString() })] },
      ["101", "102", "103"],
    ],
    [
      "a reservation leaving later on the arrival day withholds the room",
      { reservations: [reservation("a", [["r101", "101"]], { arrivalDate: "2026-12-15", departureDate: new Date(2026, 11, 17, 11).toISOString() })] },
      ["102", "103"],
    ],
    [
      "a reservation arriving on the departure day leaves the room free",
      { reservations: [reservation("a", [["r102", "102"]], { arrivalDate: "2026-12-19", departureDate: "2026-12-21" })] },
      ["101", "102", "103"],
    ],
    [
      "a cancelled reservation does not hold its room",
      { reservations: [reservation("a", [["r101", "101"]], { status: "CANCELLED" })] },
      ["101", "102", "103"],
    ],
    [
      "an in-house stay over the dates withholds its room",
      { stays: [stay("s1", "r102", "102", { scheduledArrival: "2026-12-15T14:00:00.000Z", scheduledDeparture: "2026-12-18" })] },
      ["101", "103"],
    ],
    [
      "an in-house stay leaving before the arrival does not",
      { stays: [stay("s1", "r102", "102", { scheduledArrival: "2026-12-14", scheduledDeparture: "2026-12-17" })] },
      ["101", "102", "103"],
    ],
    [
      "a checked-out stay does not",
      { stays: [stay("s1", "r102", "102", { status: "CHECKED_OUT", scheduledDeparture: "2026-12-18" })] },
      ["101", "102", "103"],
    ],
  ])("%s", (_label, changes, expected) => {
    expect(offered(frontDeskData(changes), [], arrival, departure)).toEqual(expected);
  });

  it("lets a local request in conflict go, but not one awaiting sync", () => {
    const data = frontDeskData();
    expect(offered(data, [pending("CONFLICT", "r101", "2026-12-17", "2026-12-18")], arrival, departure)).toEqual(["101", "102", "103"]);
    expect(offered(data, [pending("PENDING", "r101", localMidnight("2026-12-18").toISOString(), "2026-12-20")], arrival, departure)).toEqual([
      "102",
      "103",
    ]);
  });
});
