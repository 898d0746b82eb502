import { describe, expect, it } from "vitest";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { installFakeBackend } from "../../test/fixtures";
import { z } from "zod";
import {
  checkFrontDeskData,
  incompatibleAreaMessage,
  loadFrontDeskDetail,
  loadOperationalSnapshot,
  submitFrontDeskAction,
  submitOperationalMutation,
} from "./operations-commands";
import { frontDeskSnapshotSchema } from "./operations-schemas";
import { folioDetail, frontDeskData, reservation, stay } from "./test-fixtures";

const API = "http://127.0.0.1:48181/api/v1";
const envelope = (data: unknown, source = "CLOUD") => ({ data, source, cachedAt: "2026-12-17 10:00:00" });

describe("loadOperationalSnapshot", () => {
  it("sends the area and fills in what the front desk may leave out", async () => {
    const backend = installFakeBackend({
      load_operational_snapshot: () =>
        envelope({
          rooms: [{ id: "r1", number: "101", currentStatus: "AVAILABLE", roomType: { name: "Deluxe", baseRate: "20000.00" }, extra: 1 }],
          paymentMethods: [{ id: "pm", name: "Cash", type: "CASH" }],
        }, "CACHE"),
    });
    const loaded = await loadOperationalSnapshot(API, "FRONT_DESK");
    expect(backend.calls).toEqual([{ command: "load_operational_snapshot", args: { apiBaseUrl: API, area: "FRONT_DESK" } }]);
    expect(loaded.source).toBe("CACHE");
    expect(loaded.data.reservations).toEqual([]);
    expect(loaded.data.stays).toEqual([]);
    expect(loaded.data.rooms[0]).toMatchObject({ roomType: { baseRate: 20000 }, extra: 1 });
    expect(loaded.data.paymentMethods[0]?.requiresReference).toBe(false);
  });

  it("turns a decimal-text total into a number", async () => {
    const data = frontDeskData();
    installFakeBackend({
      load_operational_snapshot: () =>
        envelope({
          ...data,
          reservations: [
            {
              id: "res",
              confirmationCode: "C1",
              status: "CONFIRMED",
              arrivalDate: "2026-12-17",
              departureDate: "2026-12-18",
              grandTotal: "45000.50",
              primaryGuest: { firstName: "A", lastName: "B" },
              rooms: [],
            },
          ],
        }),
    });
    const loaded = await loadOperationalSnapshot(API, "FRONT_DESK");
    expect(loaded.data.reservations[0]?.grandTotal).toBe(45000.5);
  });

  it.each([
    ["FRONT_DESK", { rooms: [{ id: "r1", currentStatus: "AVAILABLE", roomType: { name: "D" } }] }, /^FRONT DESK data is incompatible\. rooms\.0\.number: /],
    [
      "INVENTORY",
      { bootstrap: { products: [], stores: [], balances: [], movements: [], lowStock: "3" } },
      /^INVENTORY data is incompatible\. bootstrap\.lowStock: /,
    ],
    ["ASSETS", null, /^ASSETS data is incompatible\. data: /],
  ] as const)("rejects %s data of the wrong shape naming the path", async (area, data, message) => {
    installFakeBackend({ load_operational_snapshot: () => envelope(data) });
    const error = await loadOperationalSnapshot(API, area).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect(error).not.toBeInstanceOf(DesktopAuthError);
    expect((error as Error).message).toMatch(message);
  });

  it("fails with the command's own code and message", async () => {
    installFakeBackend({
      load_operational_snapshot: () => {
        throw { code: "DESKTOP_OPERATIONAL_CACHE_EMPTY", message: "Connect once to prepare this workspace for offline use." };
      },
    });
    await expect(loadOperationalSnapshot(API, "ASSETS")).rejects.toMatchObject({
      code: "DESKTOP_OPERATIONAL_CACHE_EMPTY",
      message: "Connect once to prepare this workspace for offline use.",
    });
  });
});

describe("amounts and shapes from the cloud that no screen can use", () => {
  const INCOMPATIBLE = "FRONT DESK data is incompatible. ";
  const UNUSABLE = "The reply from the desktop service could not be used: ";
  // [what the cloud sent as a reservation's total, the message, or the number read]
  it.each<[string, unknown, string | number]>([
    ["an amount as decimal text", "45000.50", 45000.5],
    ["a signed amount", "+3", 3],
    ["leading zeros", "007.50", 7.5],
    ["minus zero, read as zero", "-0", 0],
    ["not a number", "NaN", `${INCOMPATIBLE}reservations.0.grandTotal: expected a decimal number`],
    ["an overflowing exponent", "1e999", `${INCOMPATIBLE}reservations.0.grandTotal: expected a decimal number`],
    ["an exponent", "1e3", `${INCOMPATIBLE}reservations.0.grandTotal: expected a decimal number`],
    ["hexadecimal", "0x10", `${INCOMPATIBLE}reservations.0.grandTotal: expected a decimal number`],
    ["blanks around it", " 5", `${INCOMPATIBLE}reservations.0.grandTotal: expected a decimal number`],
    ["an empty text", "", `${INCOMPATIBLE}reservations.0.grandTotal: expected a decimal number`],
    ["Infinity spelt out", "Infinity", `${INCOMPATIBLE}reservations.0.grandTotal: expected a decimal number`],
    ["a comma for the point", "1,5", `${INCOMPATIBLE}reservations.0.grandTotal: expected a decimal number`],
    ["a boolean", true, `${INCOMPATIBLE}reservations.0.grandTotal: `],
    ["null", null, `${INCOMPATIBLE}reservations.0.grandTotal: `],
  ])("a front-desk total given as %s", async (_label, grandTotal, expected) => {
    installFakeBackend({ load_operational_snapshot: () => envelope({ ...frontDeskData(), reservations: [{ ...reservation("res", []), grandTotal }] }) });
    const loaded = loadOperationalSnapshot(API, "FRONT_DESK");
    if (typeof expected === "number") {
      expect(Object.is((await loaded).data.reservations[0]?.grandTotal, expected)).toBe(true);
    } else {
      const error = await loaded.catch((e: unknown) => e);
      expect((error as Error).message.startsWith(expected)).toBe(true);
    }
  });

  // [what the folio's balance or a payment's amount holds, the message]
  it.each<[string, (detail: ReturnType<typeof folioDetail>) => unknown, string | null]>([
    ["a balance as decimal text", (detail) => ({ ...detail, summary: { ...detail.summary, balance: "5000.125" } }), null],
    ["a balance of NaN", (detail) => ({ ...detail, summary: { ...detail.summary, balance: "NaN" } }), `${UNUSABLE}at summary.balance, expected a decimal number.`],
    ["a balance of 1e999", (detail) => ({ ...detail, summary: { ...detail.summary, balance: "1e999" } }), `${UNUSABLE}at summary.balance, expected a decimal number.`],
    [
      "a payment of -Infinity",
      (detail) => {
        const [folio] = detail.summary.stay.folios;
        const payments = [{ ...folio!.payments[0]!, amount: "-Infinity" }];
        return { ...detail, summary: { ...detail.summary, stay: { ...detail.summary.stay, folios: [{ ...folio!, payments }] } } };
      },
      `${UNUSABLE}at summary.stay.folios[0].payments[0].amount, expected a decimal number.`,
    ],
    ["payment methods of null", (detail) => ({ ...detail, paymentMethods: null }), `${UNUSABLE}at paymentMethods, invalid input: expected array, received null.`],
    ["a summary that is a list", (detail) => ({ ...detail, summary: [] }), `${UNUSABLE}at summary, invalid input: expected object, received array.`],
  ])("a folio with %s", async (_label, change, expected) => {
    installFakeBackend({ load_front_desk_detail: () => change(folioDetail()) });
    const loaded = loadFrontDeskDetail(API, "s1");
    if (expected === null) {
      expect((await loaded).summary.balance).toBe(5000.125);
    } else {
      await expect(loaded).rejects.toMatchObject({ code: "DESKTOP_REPLY_INVALID", message: expected });
    }
  });

  it("an inventory quantity of NaN names its place", async () => {
    const bootstrap = { products: [], stores: [], movements: [], lowStock: 0, balances: [{ quantity: "NaN", updatedAt: "", store: { id: "s", name: "S" }, product: { id: "p", name: "P", sku: "1", reorderLevel: "2", unitOfMeasure: { name: "u" } } }] };
    installFakeBackend({ load_operational_snapshot: () => envelope({ bootstrap }) });
    await expect(loadOperationalSnapshot(API, "INVENTORY")).rejects.toThrow(
      "INVENTORY data is incompatible. bootstrap.balances.0.quantity: expected a decimal number",
    );
  });
});

describe("submitOperationalMutation and the front-desk commands", () => {
  it("passes the mutation through and resolves a conflict as a result", async () => {
    const backend = installFakeBackend({
      submit_operational_mutation: () => ({ operationId: "op-1", state: "CONFLICT", data: null, message: "Room taken." }),
    });
    const mutation = { kind: "ASSET_CHECK_IN" as const, aggregateId: "QR-000123", payload: { qrCode: "QR-000123" } };
    await expect(submitOperationalMutation(API, mutation)).resolves.toEqual({
      operationId: "op-1",
      state: "CONFLICT",
      data: null,
      message: "Room taken.",
    });
    expect(backend.calls[0]?.args).toEqual({ apiBaseUrl: API, mutation });
  });

  it("refuses a mutation result with an unknown state", async () => {
    installFakeBackend({ submit_operational_mutation: () => ({ operationId: "op", state: "DONE", data: null, message: "" }) });
    await expect(
      submitOperationalMutation(API, { kind: "ATTENDANCE_RECORD", aggregateId: "e-2026-12-17", payload: {} }),
    ).rejects.toMatchObject({ code: "DESKTOP_REPLY_INVALID" });
  });

  it("loads a folio and refuses one whose payment methods are null", async () => {
    const detail = folioDetail();
    const backend = installFakeBackend({ load_front_desk_detail: () => ({ ...detail, ownerHouseApprovers: undefined }) });
    const loaded = await loadFrontDeskDetail(API, "stay/1?x");
    expect(backend.calls[0]?.args).toEqual({ apiBaseUrl: API, stayId: "stay/1?x" });
    expect(loaded.ownerHouseApprovers).toEqual([]);
    backend.handlers.load_front_desk_detail = () => ({ ...detail, paymentMethods: null });
    await expect(loadFrontDeskDetail(API, "s1")).rejects.toMatchObject({ code: "DESKTOP_REPLY_INVALID" });
  });

  it("sends a front-desk action and passes the cloud's body on unchecked", async () => {
    const backend = installFakeBackend({ submit_front_desk_action: () => "anything" });
    const action = { kind: "ROOM_STATUS" as const, resourceId: "r1", payload: { status: "DIRTY" } };
    await expect(submitFrontDeskAction(API, action)).resolves.toBe("anything");
    expect(backend.calls[0]?.args).toEqual({ apiBaseUrl: API, action });
    backend.handlers.submit_front_desk_action = () => {
      throw { code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD", message: "This confirmation needs a live cloud connection and was not saved." };
    };
    await expect(submitFrontDeskAction(API, action)).rejects.toMatchObject({ code: "DESKTOP_FRONT_DESK_REQUIRES_CLOUD" });
  });
});

describe("checkFrontDeskData", () => {
  const many = frontDeskData();
  const bigList = Array.from({ length: 3000 }, (_, i) => ({ ...many.reservations[0], id: `r${i}` }));
  const booked = reservation("res1", [["r1", "101"]]);
  const staying = stay("s1", "r1", "101");
  const cases: Array<[string, unknown]> = [
    ["a whole snapshot", frontDeskData()],
    ["lists left out", { rooms: frontDeskData().rooms }],
    ["thousands of reservations, checked over several slices", { ...frontDeskData(), reservations: bigList }],
    ["a reservation without its code and a stay without its room", {
      ...frontDeskData(),
      reservations: [{ ...many.reservations[0], confirmationCode: undefined }],
      stays: [many.stays[0], { ...many.stays[0], room: undefined }],
    }],
    ["a list that is not a list", { ...frontDeskData(), stays: "none" }],
    ["no object at all", null],
    ["items in every form the schemas allow: amounts as texts, extra keys, nulls, keys left out", {
      ...frontDeskData(),
      rooms: [
        { id: "r1", number: "101", currentStatus: "AVAILABLE", roomType: { name: "D", baseRate: "15000.00", code: "DLX" }, floor: null, wing: "E" },
        { id: "r2", number: "102", currentStatus: "DIRTY", name: "Garden", capacity: 2, roomType: { name: "S", baseRate: undefined } },
      ],
      reservations: [
        {
          ...booked,
          grandTotal: "45000.50",
          currency: undefined,
          source: "WEB",
          primaryGuest: { firstName: "A", lastName: "B", phone: null, email: "a@b.c", id: "g1", vip: true },
          rooms: [
            { nightlyRate: "100", adults: 2, room: { id: "r1", number: "101", floor: "1" }, note: "quiet" },
            { room: { id: "r2", number: "102" } },
          ],
        },
        { ...booked, id: "r-num", grandTotal: 12, rooms: [] },
      ],
      stays: [{ ...staying, room: { id: "r1", number: "101", extra: true }, primaryGuest: { firstName: "C", lastName: "D", notes: null } }],
    }],
    ["thousands of well-formed reservations and stays", {
      ...frontDeskData(),
      reservations: Array.from({ length: 3000 }, (_, i) => ({ ...booked, id: `res${i}`, grandTotal: `${i}.50` })),
      stays: Array.from({ length: 3000 }, (_, i) => ({ ...staying, id: `s${i}` })),
    }],
    ["items that only look well formed", {
      ...frontDeskData(),
      rooms: [{ id: "r1", number: "101", currentStatus: "AVAILABLE", roomType: { name: "D", baseRate: null } }, { id: "r2", number: 102, currentStatus: "X", roomType: { name: "S" } }],
      reservations: [
        { ...booked, primaryGuest: { firstName: "A", lastName: "B", id: null } },
        { ...booked, rooms: [{ adults: "2", room: { id: "r1", number: "101" } }] },
        { ...booked, rooms: [{ room: { id: "r1" } }] },
        { ...booked, currency: null },
        [],
      ],
      stays: [{ ...staying, primaryGuest: { firstName: "C", lastName: "D", email: 5 } }, { ...staying, scheduledDeparture: null }],
    }],
    ["amounts the strict reading refuses, and minus zero", {
      ...frontDeskData(),
      rooms: [{ id: "r1", number: "101", currentStatus: "AVAILABLE", roomType: { name: "D", baseRate: "-0" } }],
      reservations: [
        { ...booked, grandTotal: "NaN" },
        { ...booked, id: "r2", grandTotal: "1e999", rooms: [{ nightlyRate: "0x10", room: { id: "r1", number: "101" } }] },
        { ...booked, id: "r3", grandTotal: -0 },
      ],
    }],
    ["minus zero and signed texts only", {
      ...frontDeskData(),
      rooms: [{ id: "r1", number: "101", currentStatus: "AVAILABLE", roomType: { name: "D", baseRate: "-0.00" } }],
      reservations: [{ ...booked, grandTotal: "+12.5", rooms: [{ nightlyRate: "-0", room: { id: "r1", number: "101" } }] }],
    }],
    ["an amount that is no number and a bad payment method", {
      ...frontDeskData(),
      reservations: [{ ...many.reservations[0], grandTotal: true }],
      paymentMethods: [{ id: "pm" }],
    }],
  ];
  it.each(cases)("gives what the snapshot schema gives: %s", async (_label, data) => {
    const whole = frontDeskSnapshotSchema.safeParse(data);
    const sliced = await checkFrontDeskData(data);
    expect(sliced.success).toBe(whole.success);
    // toEqual tells 0 from -0, so a sign the two readings keep differently shows.
    if (whole.success && sliced.success) expect(sliced.data).toEqual(whole.data);
    if (!whole.success && !sliced.success) {
      const brief = (error: z.ZodError) => error.issues.map((issue) => [issue.path, issue.message]);
      expect(brief(sliced.error)).toEqual(brief(whole.error));
      expect(incompatibleAreaMessage("FRONT_DESK", sliced.error)).toBe(incompatibleAreaMessage("FRONT_DESK", whole.error));
    }
  });
});
