import { configure } from "@testing-library/react";
import { vi } from "vitest";
import type {
  FrontDeskData,
  FrontDeskDetail,
  Reservation,
  Room,
  Stay,
} from "./operations-schemas";

/** Small front-desk records for component tests; each override replaces a member. */
export function room(id: string, number: string, changes: Partial<Room> = {}): Room {
  return {
    id,
    number,
    currentStatus: "AVAILABLE",
    name: null,
    floor: "1",
    capacity: 2,
    roomType: { name: "Deluxe", baseRate: 20000 },
    ...changes,
  };
}

export function guest(firstName: string, lastName: string) {
  return { id: `guest-${firstName.toLowerCase()}`, firstName, lastName, phone: "0240000000", email: null };
}

export function reservation(id: string, roomIds: Array<[string, string]>, changes: Partial<Reservation> = {}): Reservation {
  return {
    id,
    confirmationCode: `RES-${id}`,
    status: "CONFIRMED",
    arrivalDate: "2026-12-17",
    departureDate: "2026-12-19",
    grandTotal: 40000,
    currency: "GHS",
    primaryGuest: guest("Efua", "Owusu"),
    rooms: roomIds.map(([roomId, number]) => ({ room: { id: roomId, number }, adults: 1, children: 0 })),
    ...changes,
  };
}

export function stay(id: string, roomId: string, roomNumber: string, changes: Partial<Stay> = {}): Stay {
  return {
    id,
    stayNumber: `STY-${id}`,
    status: "IN_HOUSE",
    scheduledArrival: "2026-12-15T14:00:00.000Z",
    scheduledDeparture: "2026-12-18T11:00:00.000Z",
    primaryGuest: guest("Kwame", "Asante"),
    room: { id: roomId, number: roomNumber },
    ...changes,
  };
}

export function frontDeskData(changes: Partial<FrontDeskData> = {}): FrontDeskData {
  return {
    rooms: [room("r101", "101"), room("r102", "102", { roomType: { name: "Suite", baseRate: 25000 } }), room("r103", "103", { currentStatus: "DIRTY" })],
    reservations: [],
    stays: [],
    paymentMethods: [
      { id: "pm-cash", name: "Cash", type: "CASH", requiresReference: false },
      { id: "pm-card", name: "Card", type: "CARD", requiresReference: true },
      { id: "pm-credit", name: "City ledger", type: "CREDIT_ACCOUNT", requiresReference: false },
    ],
    ...changes,
  };
}

export function folioDetail(changes: { balance?: number; charges?: FrontDeskDetail["summary"]["stay"]["folios"][number]["charges"] } = {}): FrontDeskDetail {
  const base = stay("s1", "r101", "101");
  return {
    summary: {
      charges: 30000,
      payments: 10000,
      balance: changes.balance ?? 20000,
      stay: {
        ...base,
        guests: [{ guest: base.primaryGuest, isPrimary: true }],
        folios: [
          {
            charges: changes.charges ?? [
              { id: "c1", description: "Room night", postedAt: "2026-12-16T00:00:00.000Z", totalAmount: 20000, reversalOfId: null },
              { id: "c2", description: "Laundry", postedAt: "2026-12-16T10:00:00.000Z", totalAmount: 10000, reversalOfId: null },
            ],
            payments: [
              {
                id: "p1",
                direction: "IN",
                status: "CONFIRMED",
                receivedAt: "2026-12-16T10:00:00.000Z",
                amount: 10000,
                paymentMethod: { name: "Cash" },
              },
            ],
          },
        ],
      },
    },
    paymentMethods: frontDeskData().paymentMethods,
    ownerHouseApprovers: [
      { id: "user-1", firstName: "Ama", lastName: "Mensah" },
      { id: "user-2", firstName: "Yaw", lastName: "Boateng" },
    ],
  };
}

/**
 * Component tests here type whole forms; on a machine shared by several
 * builds that takes seconds, so these files allow more time than the default.
 */
export function allowSlowForms(): void {
  configure({ asyncUtilTimeout: 10_000 });
  vi.setConfig({ testTimeout: 60_000 });
}
