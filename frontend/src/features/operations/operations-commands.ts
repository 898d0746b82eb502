import { z } from "zod";
import { readDecimal } from "../../lib/decimal-text";
import { defineCommand } from "../../lib/define-command";
import { isOptionalText, isPlain, isText, safeParseInSlices, type Plain } from "../../lib/check-in-slices";
import {
  OPERATIONAL_AREAS,
  areaDataSchemas,
  frontDeskActionInputSchema,
  frontDeskPaymentMethodSchema,
  frontDeskSnapshotSchema,
  frontDeskDetailSchema,
  mutationResultSchema,
  operationalMutationInputSchema,
  reservationSchema,
  roomSchema,
  snapshotEnvelopeSchema,
  staySchema,
  type AreaDataMap,
  type FrontDeskActionInput,
  type FrontDeskData,
  type FrontDeskDetail,
  type MutationResult,
  type OperationalArea,
  type OperationalMutationInput,
  type SnapshotSource,
} from "./operations-schemas";

export interface AreaSnapshot<A extends OperationalArea> {
  data: AreaDataMap[A];
  source: SnapshotSource;
  cachedAt: string;
}

const snapshotCommand = defineCommand({
  name: "load_operational_snapshot",
  args: z.object({ apiBaseUrl: z.string(), area: z.enum(OPERATIONAL_AREAS) }),
  reply: snapshotEnvelopeSchema,
});

const mutationCommand = defineCommand({
  name: "submit_operational_mutation",
  args: z.object({ apiBaseUrl: z.string(), mutation: operationalMutationInputSchema }),
  reply: mutationResultSchema,
});

const detailCommand = defineCommand({
  name: "load_front_desk_detail",
  args: z.object({ apiBaseUrl: z.string(), stayId: z.string() }),
  reply: frontDeskDetailSchema,
});

const actionCommand = defineCommand({
  name: "submit_front_desk_action",
  args: z.object({ apiBaseUrl: z.string(), action: frontDeskActionInputSchema }),
  // Callers use only the fact of success; the cloud's body is passed on as it came.
  reply: z.unknown(),
});

/** "FRONT DESK data is incompatible. rooms.0.number: …" — the first four issues. */
export function incompatibleAreaMessage(area: OperationalArea, error: z.ZodError): string {
  const issues = error.issues
    .slice(0, 4)
    .map((issue) => `${issue.path.length === 0 ? "data" : issue.path.join(".")}: ${issue.message}`)
    .join("; ");
  return `${area.replaceAll("_", " ")} data is incompatible. ${issues}`;
}

/**
 * The area's working data, live or the last saved copy. Fails with the
 * command's error, or with a plain Error naming the first mismatches when the
 * data does not have the area's shape.
 */
export async function loadOperationalSnapshot<A extends OperationalArea>(
  apiBaseUrl: string,
  area: A,
): Promise<AreaSnapshot<A>> {
  const envelope = await snapshotCommand({ apiBaseUrl, area });
  if (area === "FRONT_DESK") {
    const checked = await checkFrontDeskData(envelope.data);
    if (!checked.success) throw new Error(incompatibleAreaMessage(area, checked.error));
    return { ...envelope, data: checked.data as AreaDataMap[A] };
  }
  const checked = areaDataSchemas[area].safeParse(envelope.data);
  if (!checked.success) throw new Error(incompatibleAreaMessage(area, checked.error));
  return { ...envelope, data: checked.data as AreaDataMap[A] };
}

// The front desk's lists, checked item by item with the schemas of
// frontDeskSnapshotSchema; the rest of the reply is checked in one go.
const FRONT_DESK_LISTS = {
  rooms: roomSchema,
  reservations: reservationSchema,
  stays: staySchema,
  paymentMethods: frontDeskPaymentMethodSchema,
} as const;

// ---- The common case without the schema machinery ---------------------------
//
// Without code generation (the page's content policy forbids it) the schemas
// check each field through several layers of calls, most of a second for a
// large hotel's lists. The functions below check an item that is well formed
// by hand and give what the item's schema gives for it: fresh objects, texts
// in amount fields turned into numbers, the keys of plain (non-loose) objects
// stripped. Anything they are not sure of answers undefined and goes through
// the schema, which then names the issues.

const isOptionalNullableText = (value: unknown) => value === undefined || value === null || typeof value === "string";
const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);
const isOptionalNumber = (value: unknown) => value === undefined || isNumber(value);
/** numberLikeSchema's result, or undefined when it would refuse the value. */
const numberLike = (value: unknown): number | undefined => readDecimal(value) ?? undefined;

const GUEST_OPTIONAL_TEXTS = ["phone", "email", "alternatePhone", "identificationType", "identificationNumber", "nationality", "address", "city", "country", "notes"];

function quickGuest(value: unknown): Plain | undefined {
  if (!isPlain(value) || !isText(value.firstName) || !isText(value.lastName)) return undefined;
  if (!isOptionalText(value.id) || !isOptionalText(value.guestNumber)) return undefined;
  for (const key of GUEST_OPTIONAL_TEXTS) if (!isOptionalNullableText(value[key])) return undefined;
  return { ...value };
}

/** roomRefSchema is a plain object: only its two keys are kept. */
function quickRoomRef(value: unknown): Plain | undefined {
  if (!isPlain(value) || !isText(value.id) || !isText(value.number)) return undefined;
  return { id: value.id, number: value.number };
}

/** An optional number-like key as the schema leaves it: absent stays absent. */
function withOptionalAmount(target: Plain, source: Plain, key: string): boolean {
  if (!(key in source)) return true;
  const raw = source[key];
  if (raw === undefined) {
    target[key] = undefined;
    return true;
  }
  const amount = numberLike(raw);
  if (amount === undefined) return false;
  target[key] = amount;
  return true;
}

function quickRoom(value: unknown): Plain | undefined {
  if (!isPlain(value) || !isText(value.id) || !isText(value.number) || !isText(value.currentStatus)) return undefined;
  if (!isOptionalNullableText(value.name) || !isOptionalNullableText(value.floor) || !isOptionalNumber(value.capacity)) return undefined;
  const type = value.roomType;
  if (!isPlain(type) || !isText(type.name)) return undefined;
  const roomType: Plain = { name: type.name };
  if (!withOptionalAmount(roomType, type, "baseRate")) return undefined;
  return { ...value, roomType };
}

function quickReservationRoom(value: unknown): Plain | undefined {
  if (!isPlain(value) || !isOptionalNumber(value.adults) || !isOptionalNumber(value.children)) return undefined;
  const room = quickRoomRef(value.room);
  if (room === undefined) return undefined;
  const out: Plain = { ...value, room };
  return withOptionalAmount(out, value, "nightlyRate") ? out : undefined;
}

function quickReservation(value: unknown): Plain | undefined {
  if (!isPlain(value)) return undefined;
  for (const key of ["id", "confirmationCode", "status", "arrivalDate", "departureDate"]) if (!isText(value[key])) return undefined;
  if (!isOptionalText(value.currency) || !Array.isArray(value.rooms)) return undefined;
  const grandTotal = numberLike(value.grandTotal);
  const primaryGuest = quickGuest(value.primaryGuest);
  if (grandTotal === undefined || primaryGuest === undefined) return undefined;
  const rooms: Plain[] = [];
  for (const entry of value.rooms as unknown[]) {
    const room = quickReservationRoom(entry);
    if (room === undefined) return undefined;
    rooms.push(room);
  }
  return { ...value, grandTotal, primaryGuest, rooms };
}

function quickStay(value: unknown): Plain | undefined {
  if (!isPlain(value)) return undefined;
  for (const key of ["id", "stayNumber", "status", "scheduledArrival", "scheduledDeparture"]) if (!isText(value[key])) return undefined;
  const primaryGuest = quickGuest(value.primaryGuest);
  const room = quickRoomRef(value.room);
  if (primaryGuest === undefined || room === undefined) return undefined;
  return { ...value, primaryGuest, room };
}

/** The item as its list's schema gives it, or undefined to let the schema decide. */
function quickCheck(list: string, item: unknown): unknown {
  switch (list) {
    case "rooms":
      return quickRoom(item);
    case "reservations":
      return quickReservation(item);
    case "stays":
      return quickStay(item);
    default:
      // A handful of payment methods: the schema is quick enough.
      return undefined;
  }
}

/**
 * The same check as `frontDeskSnapshotSchema.safeParse`, same result and
 * issues, but in slices: a large hotel's thousands of reservations and stays
 * would otherwise hold the page for most of a second in one task.
 */
export function checkFrontDeskData(data: unknown): Promise<z.ZodSafeParseResult<FrontDeskData>> {
  return safeParseInSlices(frontDeskSnapshotSchema, data, FRONT_DESK_LISTS, quickCheck);
}

/** Writes the change to the outbox and sends it; CONFLICT resolves like the other states. */
export function submitOperationalMutation(
  apiBaseUrl: string,
  mutation: OperationalMutationInput,
): Promise<MutationResult> {
  return mutationCommand({ apiBaseUrl, mutation });
}

/** The verified folio of one stay; needs the cloud. */
export function loadFrontDeskDetail(apiBaseUrl: string, stayId: string): Promise<FrontDeskDetail> {
  return detailCommand({ apiBaseUrl, stayId });
}

/** Sends one front-desk action straight to the cloud; never queued. */
export function submitFrontDeskAction(apiBaseUrl: string, action: FrontDeskActionInput): Promise<unknown> {
  return actionCommand({ apiBaseUrl, action });
}
