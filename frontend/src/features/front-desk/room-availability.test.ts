import { describe, expect, it } from "vitest";
import { addDays, localMidnight } from "../operations/calendar-days";
import type { FrontDeskData } from "../operations/operations-schemas";
import { frontDeskData, reservation, room, stay } from "../operations/test-fixtures";
import type { PendingReservation } from "./pending-reservations";
import { calendarCell } from "./ReservationCalendar";
import { availableRooms, checkInRoomChoices, heldRoomIds, transferDestinations } from "./room-availability";

function pending(status: PendingReservation["status"], roomId: string, arrival: string, departure: string): PendingReservation {
  return {
    operationId: `op-${status}-${roomId}`,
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

// An instant on a local calendar day, at the hour given.
const at = (day: string, hour: number) => new Date(localMidnight(day).getTime() + hour * 3_600_000).toISOString();

type Case = [label: string, changes: Partial<FrontDeskData>, requests: PendingReservation[], from: string, to: string, held: string[]];

// Rooms 101-103; every case asks which rooms are held between two days (the
// same day twice: that one day).
const HELD: Case[] = [
  ["nothing booked", {}, [], "2026-12-17", "2026-12-19", []],
  // Reservations.
  ["a reservation over the days", { reservations: [reservation("a", [["r101", "101"]])] }, [], "2026-12-17", "2026-12-19", ["r101"]],
  ["a reservation leaving on the first day, at noon", { reservations: [reservation("a", [["r101", "101"]], { arrivalDate: "2026-12-15", departureDate: at("2026-12-17", 12) })] }, [], "2026-12-17", "2026-12-19", []],
  ["a reservation leaving at the midnight that starts the first day", { reservations: [reservation("a", [["r101", "101"]], { arrivalDate: "2026-12-15", departureDate: localMidnight("2026-12-17").toISOString() })] }, [], "2026-12-17", "2026-12-19", []],
  ["a reservation leaving the day after the first", { reservations: [reservation("a", [["r101", "101"]], { arrivalDate: "2026-12-15", departureDate: at("2026-12-18", 11) })] }, [], "2026-12-17", "2026-12-19", ["r101"]],
  ["a reservation arriving on the last day (the departure day)", { reservations: [reservation("a", [["r102", "102"]], { arrivalDate: at("2026-12-19", 14), departureDate: "2026-12-21" })] }, [], "2026-12-17", "2026-12-19", []],
  ["a cancelled reservation", { reservations: [reservation("a", [["r101", "101"]], { status: "CANCELLED" })] }, [], "2026-12-17", "2026-12-19", []],
  ["a same-day reservation on the first day", { reservations: [reservation("a", [["r101", "101"]], { arrivalDate: "2026-12-17", departureDate: "2026-12-17" })] }, [], "2026-12-17", "2026-12-19", ["r101"]],
  ["a same-day reservation on the day before", { reservations: [reservation("a", [["r101", "101"]], { arrivalDate: "2026-12-16", departureDate: "2026-12-16" })] }, [], "2026-12-17", "2026-12-19", []],
  ["a one-night booking, asked for that night alone", { reservations: [reservation("a", [["r102", "102"]], { arrivalDate: "2026-12-17", departureDate: "2026-12-18" })] }, [], "2026-12-17", "2026-12-17", ["r102"]],
  ["a one-night booking, asked for the next day alone", { reservations: [reservation("a", [["r102", "102"]], { arrivalDate: "2026-12-17", departureDate: "2026-12-18" })] }, [], "2026-12-18", "2026-12-18", []],
  // Stays count by calendar day as reservations do.
  ["a guest in house over the days", { stays: [stay("s1", "r102", "102", { scheduledArrival: at("2026-12-15", 14), scheduledDeparture: at("2026-12-18", 12) })] }, [], "2026-12-17", "2026-12-19", ["r102"]],
  ["a guest in house leaving at noon on the first day", { stays: [stay("s1", "r102", "102", { scheduledArrival: at("2026-12-15", 14), scheduledDeparture: at("2026-12-17", 12) })] }, [], "2026-12-17", "2026-12-19", []],
  ["a checked-out stay", { stays: [stay("s1", "r102", "102", { status: "CHECKED_OUT", scheduledDeparture: at("2026-12-18", 12) })] }, [], "2026-12-17", "2026-12-19", []],
  // A checked-in reservation is held by its stay, in whatever room the guest is now.
  [
    "a checked-in reservation whose guest moved from 101 to 103",
    {
      reservations: [reservation("a", [["r101", "101"]], { status: "CHECKED_IN", arrivalDate: at("2026-12-15", 14), departureDate: at("2026-12-19", 12) })],
      stays: [stay("s1", "r103", "103", { reservationId: "a", scheduledArrival: at("2026-12-15", 14), scheduledDeparture: at("2026-12-19", 12) })],
    },
    [],
    "2026-12-17",
    "2026-12-19",
    ["r103"],
  ],
  [
    "a checked-in reservation whose stay the snapshot does not hold",
    { reservations: [reservation("a", [["r101", "101"]], { status: "CHECKED_IN" })] },
    [],
    "2026-12-17",
    "2026-12-19",
    ["r101"],
  ],
  // Local requests.
  ["a request awaiting sync", {}, [pending("PENDING", "r101", localMidnight("2026-12-18").toISOString(), "2026-12-20")], "2026-12-17", "2026-12-19", ["r101"]],
  ["a request the cloud refused", {}, [pending("CONFLICT", "r101", "2026-12-17", "2026-12-18")], "2026-12-17", "2026-12-19", []],
  ["a same-day request on the first day", {}, [pending("PENDING", "r103", "2026-12-17", "2026-12-17")], "2026-12-17", "2026-12-18", ["r103"]],
];

describe("which rooms are held between two days", () => {
  it.each(HELD)("%s", (_label, changes, requests, from, to, held) => {
    expect([...heldRoomIds(frontDeskData(changes), requests, from, to)].sort()).toEqual(held);
  });

  it("the calendar fills a room's cells on exactly those days", () => {
    for (const [label, changes, requests, from, to, held] of HELD) {
      const data = frontDeskData(changes);
      const days: string[] = [];
      for (let day = from; day < (to > from ? to : addDays(from, 1)); day = addDays(day, 1)) days.push(day);
      const filled = data.rooms.filter((entry) => days.some((day) => calendarCell(data, requests, entry.id, day) !== null));
      expect(filled.map((entry) => entry.id), label).toEqual(held);
    }
  });
});

describe("rooms offered for a new reservation (17 to 19 December)", () => {
  const offered = (changes: Partial<FrontDeskData>, requests: PendingReservation[] = []) =>
    availableRooms(frontDeskData(changes), requests, "2026-12-17", "2026-12-19").map((entry) => entry.number);

  it("offers a free dirty room and withholds rooms out of service or held", () => {
    expect(offered({})).toEqual(["101", "102", "103"]);
    expect(
      offered({
        rooms: [room("r101", "101", { currentStatus: "MAINTENANCE" }), room("r102", "102", { currentStatus: "OUT_OF_ORDER" }), room("r103", "103")],
      }),
    ).toEqual(["103"]);
    expect(offered({ reservations: [reservation("a", [["r101", "101"]])] })).toEqual(["102", "103"]);
  });

  it("offers the room of a guest in house who leaves at noon on the arrival day", () => {
    const leaving = stay("s1", "r102", "102", { scheduledArrival: at("2026-12-15", 14), scheduledDeparture: at("2026-12-17", 12) });
    expect(offered({ stays: [leaving] })).toEqual(["101", "102", "103"]);
  });
});

describe("room transfer destinations (guest in 101 until 19 December, today the 17th)", () => {
  const free = { currentStatus: "AVAILABLE" };
  const rooms = [room("r101", "101", { currentStatus: "OCCUPIED" }), room("r102", "102", free), room("r103", "103", free), room("r104", "104", free)];
  const guest = stay("s1", "r101", "101", { scheduledArrival: at("2026-12-15", 14), scheduledDeparture: at("2026-12-19", 12) });
  const destinations = (changes: Partial<FrontDeskData>, requests: PendingReservation[] = [], departureKey = "2026-12-19") =>
    transferDestinations(frontDeskData({ rooms, stays: [guest], ...changes }), requests, "s1", "r101", "2026-12-17", departureKey).map(
      (entry) => entry.number,
    );

  it.each([
    ["every other available room without a booking", {}, ["102", "103", "104"]],
    ["not a room booked tonight", { reservations: [reservation("a", [["r102", "102"]], { arrivalDate: "2026-12-17", departureDate: "2026-12-18" })] }, ["103", "104"]],
    ["not a room booked on a later night of the stay", { reservations: [reservation("a", [["r103", "103"]], { arrivalDate: "2026-12-18", departureDate: "2026-12-20" })] }, ["102", "104"]],
    ["a room booked from the departure day on", { reservations: [reservation("a", [["r102", "102"]], { arrivalDate: at("2026-12-19", 14), departureDate: "2026-12-21" })] }, ["102", "103", "104"]],
    ["not a room that is not available on the board", { rooms: [...rooms.slice(0, 3), room("r104", "104", { currentStatus: "DIRTY" })] }, ["102", "103"]],
    [
      "the room another guest left by a transfer, though their checked-in reservation still names it",
      {
        rooms: [...rooms.slice(0, 3), room("r104", "104", free), room("r105", "105", { currentStatus: "OCCUPIED" })],
        reservations: [reservation("b", [["r104", "104"]], { status: "CHECKED_IN", arrivalDate: at("2026-12-16", 14), departureDate: at("2026-12-20", 12) })],
        stays: [guest, stay("s2", "r105", "105", { reservationId: "b", scheduledArrival: at("2026-12-16", 14), scheduledDeparture: at("2026-12-20", 12) })],
      },
      ["102", "103", "104"],
    ],
  ] as const)("offers %s", (_label, changes, expected) => {
    expect(destinations(changes as Partial<FrontDeskData>)).toEqual(expected);
  });

  it("leaves out a room a local request awaiting sync holds, not one in conflict", () => {
    expect(destinations({}, [pending("PENDING", "r102", "2026-12-17", "2026-12-18")])).toEqual(["103", "104"]);
    expect(destinations({}, [pending("CONFLICT", "r102", "2026-12-17", "2026-12-18")])).toEqual(["102", "103", "104"]);
  });

  it("offers a guest already past the scheduled departure rooms free tonight only", () => {
    const booked = reservation("a", [["r102", "102"]], { arrivalDate: "2026-12-17", departureDate: "2026-12-18" });
    expect(destinations({ reservations: [booked] }, [], "2026-12-16")).toEqual(["103", "104"]);
  });
});

describe("rooms offered at check-in besides the booked one (today the 17th, leaving the 19th)", () => {
  const free = { currentStatus: "AVAILABLE" };
  const arriving = reservation("arr", [["r101", "101"]], { arrivalDate: at("2026-12-17", 14), departureDate: at("2026-12-19", 12) });
  const rooms = [room("r101", "101", free), room("r102", "102", free), room("r103", "103", free), room("r104", "104", { currentStatus: "DIRTY" })];
  const choices = (changes: Partial<FrontDeskData>, requests: PendingReservation[] = []) =>
    checkInRoomChoices(frontDeskData({ rooms, reservations: [arriving], ...changes }), requests, arriving, "2026-12-17").map((entry) => entry.number);

  it.each([
    ["every other available room", {}, [], ["102", "103"]],
    ["not a room booked tonight for another guest", { reservations: [arriving, reservation("b", [["r102", "102"]], { arrivalDate: at("2026-12-17", 14), departureDate: at("2026-12-18", 12) })] }, [], ["103"]],
    ["not a room booked for a later night of the stay", { reservations: [arriving, reservation("b", [["r103", "103"]], { arrivalDate: at("2026-12-18", 14), departureDate: at("2026-12-20", 12) })] }, [], ["102"]],
    ["a room booked from the departure day on", { reservations: [arriving, reservation("b", [["r103", "103"]], { arrivalDate: at("2026-12-19", 14), departureDate: at("2026-12-20", 12) })] }, [], ["102", "103"]],
    ["not a room a guest in house keeps tonight", { stays: [stay("s1", "r102", "102", { scheduledArrival: at("2026-12-15", 14), scheduledDeparture: at("2026-12-18", 12) })] }, [], ["103"]],
    ["not a room a local request holds", {}, [pending("PENDING", "r103", "2026-12-17", "2026-12-18")], ["102"]],
  ] as const)("offers %s", (_label, changes, requests, expected) => {
    expect(choices(changes as Partial<FrontDeskData>, [...requests])).toEqual(expected);
  });
});
