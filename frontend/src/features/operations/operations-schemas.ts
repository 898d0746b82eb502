import { z } from "zod";
import { decimalSchema } from "../../lib/decimal-text";

/**
 * An amount or quantity: a number, or the decimal text the cloud writes it
 * as, read as a number. Anything else ("NaN", "1e999", "0x10") makes the
 * reply unusable rather than showing as "NGN NaN".
 */
export const numberLikeSchema = decimalSchema;

export const optionalNullableTextSchema = z.string().nullable().optional();

export const departmentSchema = z.object({
  id: z.string(),
  code: z.string().optional(),
  name: z.string(),
});

export const OPERATIONAL_AREAS = ["FRONT_DESK", "INVENTORY", "ATTENDANCE", "ASSETS"] as const;
export type OperationalArea = (typeof OPERATIONAL_AREAS)[number];

export const snapshotEnvelopeSchema = z.object({
  data: z.unknown(),
  source: z.enum(["CLOUD", "CACHE"]),
  cachedAt: z.string(),
});
export type SnapshotSource = z.infer<typeof snapshotEnvelopeSchema>["source"];

export const SUBMISSION_STATES = ["SYNCED", "QUEUED", "CONFLICT"] as const;
export const mutationResultSchema = z.object({
  operationId: z.string(),
  state: z.enum(SUBMISSION_STATES),
  data: z.unknown().nullable(),
  message: z.string(),
});
export type MutationResult = z.infer<typeof mutationResultSchema>;

const listOf = <T extends z.ZodType>(item: T) => z.array(item).default([]);

// ---- Front desk -----------------------------------------------------------

export const guestSchema = z.looseObject({
  firstName: z.string(),
  lastName: z.string(),
  id: z.string().optional(),
  guestNumber: z.string().optional(),
  phone: optionalNullableTextSchema,
  email: optionalNullableTextSchema,
  alternatePhone: optionalNullableTextSchema,
  identificationType: optionalNullableTextSchema,
  identificationNumber: optionalNullableTextSchema,
  nationality: optionalNullableTextSchema,
  address: optionalNullableTextSchema,
  city: optionalNullableTextSchema,
  country: optionalNullableTextSchema,
  notes: optionalNullableTextSchema,
});
export type Guest = z.infer<typeof guestSchema>;

export const roomSchema = z.looseObject({
  id: z.string(),
  number: z.string(),
  currentStatus: z.string(),
  name: optionalNullableTextSchema,
  floor: optionalNullableTextSchema,
  capacity: z.number().optional(),
  roomType: z.object({ name: z.string(), baseRate: numberLikeSchema.optional() }),
});
export type Room = z.infer<typeof roomSchema>;

const roomRefSchema = z.object({ id: z.string(), number: z.string() });

export const reservationSchema = z.looseObject({
  id: z.string(),
  confirmationCode: z.string(),
  // The outbox operation id of a reservation this workstation queued.
  clientReference: optionalNullableTextSchema,
  status: z.string(),
  arrivalDate: z.string(),
  departureDate: z.string(),
  grandTotal: numberLikeSchema,
  currency: z.string().optional(),
  primaryGuest: guestSchema,
  rooms: z.array(
    z.looseObject({
      nightlyRate: numberLikeSchema.optional(),
      adults: z.number().optional(),
      children: z.number().optional(),
      room: roomRefSchema,
    }),
  ),
});
export type Reservation = z.infer<typeof reservationSchema>;

export const staySchema = z.looseObject({
  id: z.string(),
  stayNumber: z.string(),
  status: z.string(),
  scheduledArrival: z.string(),
  scheduledDeparture: z.string(),
  primaryGuest: guestSchema,
  room: roomRefSchema,
});
export type Stay = z.infer<typeof staySchema>;

export const frontDeskPaymentMethodSchema = z.looseObject({
  id: z.string(),
  name: z.string(),
  type: z.string(),
  requiresReference: z.boolean().default(false),
});
export type FrontDeskPaymentMethod = z.infer<typeof frontDeskPaymentMethodSchema>;

export const frontDeskSnapshotSchema = z.object({
  rooms: listOf(roomSchema),
  reservations: listOf(reservationSchema),
  stays: listOf(staySchema),
  paymentMethods: listOf(frontDeskPaymentMethodSchema),
});
export type FrontDeskData = z.infer<typeof frontDeskSnapshotSchema>;

// ---- Inventory ------------------------------------------------------------

const productSchema = z.looseObject({
  id: z.string(),
  name: z.string(),
  sku: z.string(),
  reorderLevel: numberLikeSchema,
  unitOfMeasure: z.object({ symbol: z.string().nullable().optional(), name: z.string() }),
});

export const inventorySnapshotSchema = z.object({
  bootstrap: z.object({
    products: z.array(productSchema),
    stores: z.array(z.looseObject({ id: z.string(), name: z.string(), code: z.string() })),
    balances: z.array(
      z.looseObject({
        id: z.string().optional(),
        quantity: numberLikeSchema,
        updatedAt: z.string(),
        store: z.object({ id: z.string(), name: z.string() }),
        product: productSchema,
      }),
    ),
    movements: z.array(z.unknown()),
    lowStock: z.number(),
  }),
});
export type InventoryData = z.infer<typeof inventorySnapshotSchema>;

// ---- Attendance -----------------------------------------------------------

const employeeFields = {
  id: z.string(),
  employeeNumber: z.string(),
  firstName: z.string(),
  lastName: z.string(),
  jobTitle: z.string(),
  employmentStatus: z.string(),
};

export const attendanceSnapshotSchema = z.object({
  bootstrap: z.object({
    employees: z.array(z.looseObject({ ...employeeFields, department: departmentSchema })),
    attendance: z.array(
      z.looseObject({
        id: z.string(),
        workDate: z.string(),
        status: z.string(),
        clockInAt: optionalNullableTextSchema,
        clockOutAt: optionalNullableTextSchema,
        employee: z.looseObject({ ...employeeFields, department: departmentSchema.optional() }),
      }),
    ),
    shifts: z.array(z.unknown()),
    assignments: z.array(z.unknown()),
    departments: z.array(departmentSchema),
  }),
});
export type AttendanceData = z.infer<typeof attendanceSnapshotSchema>;

// ---- Assets ---------------------------------------------------------------

export const assetsSnapshotSchema = z.object({
  assets: z.object({
    items: z.array(
      z.looseObject({
        id: z.string(),
        assetNumber: z.string(),
        name: z.string(),
        assetType: z.string(),
        category: z.string(),
        status: z.string(),
        condition: z.string(),
        location: z.string(),
        movementStatus: z.string(),
        department: departmentSchema,
      }),
    ),
    total: z.number(),
    page: z.number(),
    pageSize: z.number(),
  }),
  summary: z.object({
    totalAssets: z.number(),
    categories: z.record(z.string(), z.object({ registered: z.number(), availableCodes: z.number() })),
  }),
  departments: z.array(departmentSchema),
});
export type AssetsData = z.infer<typeof assetsSnapshotSchema>;

export const areaDataSchemas = {
  FRONT_DESK: frontDeskSnapshotSchema,
  INVENTORY: inventorySnapshotSchema,
  ATTENDANCE: attendanceSnapshotSchema,
  ASSETS: assetsSnapshotSchema,
} as const;

export interface AreaDataMap {
  FRONT_DESK: FrontDeskData;
  INVENTORY: InventoryData;
  ATTENDANCE: AttendanceData;
  ASSETS: AssetsData;
}

// ---- Folio detail ---------------------------------------------------------

export const folioChargeSchema = z.looseObject({
  id: z.string(),
  description: z.string(),
  postedAt: z.string(),
  totalAmount: numberLikeSchema,
  reversalOfId: optionalNullableTextSchema,
  reversal: z.unknown().nullable().optional(),
});
export type FolioCharge = z.infer<typeof folioChargeSchema>;

export const folioPaymentSchema = z.looseObject({
  id: z.string(),
  direction: z.string(),
  status: z.string(),
  receivedAt: z.string(),
  amount: numberLikeSchema,
  paymentMethod: z.looseObject({ name: z.string() }),
});
export type FolioPayment = z.infer<typeof folioPaymentSchema>;

export const checkoutSummarySchema = z.looseObject({
  charges: numberLikeSchema,
  payments: numberLikeSchema,
  balance: numberLikeSchema,
  stay: staySchema.extend({
    guests: listOf(z.looseObject({ guest: guestSchema, isPrimary: z.boolean() })),
    folios: listOf(
      z.looseObject({ charges: listOf(folioChargeSchema), payments: listOf(folioPaymentSchema) }),
    ),
  }),
});

export const ownerHouseApproverSchema = z.looseObject({
  id: z.string(),
  firstName: z.string(),
  lastName: z.string(),
});
export type OwnerHouseApprover = z.infer<typeof ownerHouseApproverSchema>;

export const frontDeskDetailSchema = z.object({
  summary: checkoutSummarySchema,
  paymentMethods: listOf(frontDeskPaymentMethodSchema),
  ownerHouseApprovers: listOf(ownerHouseApproverSchema),
});
export type FrontDeskDetail = z.infer<typeof frontDeskDetailSchema>;

// ---- Inputs ---------------------------------------------------------------

export const OPERATIONAL_MUTATION_KINDS = [
  "RESERVATION_CREATE",
  "ATTENDANCE_RECORD",
  "INVENTORY_MOVEMENT",
  "ASSET_CHECK_OUT",
  "ASSET_CHECK_IN",
] as const;
export type OperationalMutationKind = (typeof OPERATIONAL_MUTATION_KINDS)[number];

export const FRONT_DESK_ACTION_KINDS = [
  "CHECK_IN",
  "CHECK_OUT",
  "ROOM_STATUS",
  "RECORD_PAYMENT",
  "RECORD_SPLIT_PAYMENT",
  "ADD_CHARGE",
  "EXTEND_STAY",
  "TRANSFER_ROOM",
  "UPDATE_GUEST",
  "OWNER_HOUSE_TRANSFER",
] as const;
export type FrontDeskActionKind = (typeof FRONT_DESK_ACTION_KINDS)[number];

const payloadSchema = z.record(z.string(), z.unknown());

export const operationalMutationInputSchema = z.object({
  kind: z.enum(OPERATIONAL_MUTATION_KINDS),
  aggregateId: z.string(),
  payload: payloadSchema,
});
export type OperationalMutationInput = z.infer<typeof operationalMutationInputSchema>;

export const frontDeskActionInputSchema = z.object({
  kind: z.enum(FRONT_DESK_ACTION_KINDS),
  resourceId: z.string(),
  payload: payloadSchema,
});
export type FrontDeskActionInput = z.infer<typeof frontDeskActionInputSchema>;
