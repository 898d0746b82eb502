import { describe, expect, it } from "vitest";
import { localMidnight } from "../operations/calendar-days";
import { frontDeskData, reservation, room, stay } from "../operations/test-fixtures";
import type { PendingReservation } from "./pending-reservations";
import { availableRooms, transferDestinations } from "./room-availability";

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

describe("a same-day booking (arrival and departure on one day) is one night", () => {
  it.each([
    ["a same-day reservation on the arrival day holds its room", "2026-12-17", "2026-12-17", ["102", "103"]],
    ["one stored as local midnights holds it too", localMidnight("2026-12-17").toISOString(), localMidnight("2026-12-17").toISOString(), ["102", "103"]],
    ["a same-day reservation the day before leaves it free", "2026-12-16", "2026-12-16", ["101", "102", "103"]],
    ["a same-day reservation on the departure day leaves a stay to that day free", "2026-12-19", "2026-12-19", ["101", "102", "103"]],
  ])("%s", (_label, arrivalDate, departureDate, expected) => {
    const data = frontDeskData({ reservations: [reservation("a", [["r101", "101"]], { arrivalDate, departureDate })] });
    expect(offered(data, [], "2026-12-17", "2026-12-19")).toEqual(expected);
  });

  it("a same-day request for the chosen day withholds a room booked that night", () => {
    const data = frontDeskData({ reservations: [reservation("a", [["r102", "102"]], { arrivalDate: "2026-12-17", departureDate: "2026-12-18" })] });
    expect(offered(data, [], "2026-12-17", "2026-12-17")).toEqual(["101", "103"]);
    expect(offered(data, [], "2026-12-18", "2026-12-18")).toEqual(["101", "102", "103"]);
  });

  it("a local same-day request awaiting sync holds its room", () => {
    expect(offered(frontDeskData(), [pending("PENDING", "r103", "2026-12-17", "2026-12-17")], "2026-12-17", "2026-12-18")).toEqual(["101", "102"]);
  });
});

describe("room transfer destinations (guest in 101 until 19 December, today the 17th)", () => {
  const free = { currentStatus: "AVAILABLE" };
  const rooms = [room("r101", "101", { currentStatus: "OCCUPIED" }), room("r102", "102", free), room("r103", "103", free), room("r104", "104", free)];
  const destinations = (changes: Parameters<typeof frontDeskData>[0], pendingRequests: PendingReservation[] = []) =>
    transferDestinations(frontDeskData({ rooms, ...changes }), pendingRequests, "s1", "r101", "2026-12-17", "2026-12-19").map((entry) => entry.number);

  it.each([
    ["every other available room without a booking", {}, ["102", "103", "104"]],
    ["not a room booked tonight", { reservations: [reservation("a", [["r102", "102"]], { arrivalDate: "2026-12-17", departureDate: "2026-12-18" })] }, ["103", "104"]],
    ["not a room booked on a later night of the stay", { reservations: [reservation("a", [["r103", "103"]], { arrivalDate: "2026-12-18", departureDate: "2026-12-20" })] }, ["102", "104"]],
    ["not a room held by a same-day booking tonight", { reservations: [reservation("a", [["r104", "104"]], { arrivalDate: "2026-12-17", departureDate: "2026-12-17" })] }, ["102", "103"]],
    ["a room booked from the departure day on", { reservations: [reservation("a", [["r102", "102"]], { arrivalDate: "2026-12-19", departureDate: "2026-12-21" })] }, ["102", "103", "104"]],
    ["a room whose booking was cancelled", { reservations: [reservation("a", [["r102", "102"]], { status: "CANCELLED", arrivalDate: "2026-12-17", departureDate: "2026-12-18" })] }, ["102", "103", "104"]],
    ["not a room that is not available on the board", { rooms: [...rooms.slice(0, 3), room("r104", "104", { currentStatus: "DIRTY" })] }, ["102", "103"]],
  ])("offers %s", (_label, changes, expected) => {
    expect(destinations(changes)).toEqual(expected);
  });

  it("leaves out a room a local request awaiting sync holds, not one in conflict", () => {
    expect(destinations({}, [pending("PENDING", "r102", "2026-12-17", "2026-12-18")])).toEqual(["103", "104"]);
    expect(destinations({}, [pending("CONFLICT", "r102", "2026-12-17", "2026-12-18")])).toEqual(["102", "103", "104"]);
  });

  it("a guest already past the scheduled departure is still offered rooms free tonight only", () => {
    const data = frontDeskData({ rooms, reservations: [reservation("a", [["r102", "102"]], { arrivalDate: "2026-12-17", departureDate: "2026-12-18" })] });
    expect(transferDestinations(data, [], "s1", "r101", "2026-12-17", "2026-12-16").map((entry) => entry.number)).toEqual(["103", "104"]);
  });
});
