import { z } from "zod";
import { isOptionalText, isPlain, isText, safeParseInSlices, type Plain } from "../../lib/check-in-slices";
import { DECIMAL_EXPECTED, readDecimal } from "../../lib/decimal-text";
import { defineCommand, toCommandError } from "../../lib/define-command";

// ---------------------------------------------------------------------------
// Records the point-of-sale and production screens read.

export const posOutletSchema = z.enum(["RESTAURANT", "BAR"]);
export type PosOutlet = z.infer<typeof posOutletSchema>;

/** A finite number as plain decimal text, never with an exponent (1e21 reads as 21 digits). */
export function plainDecimalText(value: number): string {
  const text = String(value);
  return /e/i.test(text) ? value.toLocaleString("en-US", { useGrouping: false, maximumFractionDigits: 20 }) : text;
}

/**
 * An amount or quantity of a reply as the screens carry it: a decimal text as
 * it came, a finite number as its plain text; undefined for anything else
 * ("NaN", "1e999", "0x10", "abc"), which no screen may show as a number.
 */
export function moneyTextOf(value: unknown): string | undefined {
  if (readDecimal(value) === null) return undefined;
  return typeof value === "number" ? plainDecimalText(value) : (value as string);
}

/** Money and quantities travel as decimal text; anything else makes the reply unusable. */
export const moneyTextSchema = z.union([z.string(), z.number()]).transform((value, context) => {
  const text = moneyTextOf(value);
  if (text === undefined) {
    context.addIssue({ code: "custom", message: DECIMAL_EXPECTED });
    return z.NEVER;
  }
  return text;
});

/** A text, null or absent; null becomes absent. */
export const optionalTextSchema = z
  .string()
  .nullish()
  .transform((value) => value ?? undefined);

export const posOrderSchema = z.looseObject({
  id: z.string(),
  orderNumber: z.string(),
  status: z.string(),
  orderType: z.string(),
  total: moneyTextSchema,
  openedAt: z.string().optional(),
  completedAt: optionalTextSchema,
  customerName: optionalTextSchema,
  table: z.object({ id: z.string(), name: z.string(), code: z.string() }).nullish(),
  stay: z.object({ room: z.object({ number: z.string() }) }).nullish(),
  payments: z.array(z.object({ amount: moneyTextSchema, paymentMethod: z.object({ name: z.string() }) })).optional(),
  items: z
    .array(
      z.object({
        itemName: z.string(),
        quantity: moneyTextSchema,
        unitPrice: moneyTextSchema,
        totalAmount: moneyTextSchema,
      }),
    )
    .default([]),
});
export type PosOrder = z.infer<typeof posOrderSchema>;

export const paymentMethodTypeSchema = z.enum(["CASH", "CARD", "BANK_TRANSFER", "MOBILE_MONEY", "CREDIT_ACCOUNT", "OTHER"]);
export type PaymentMethodType = z.infer<typeof paymentMethodTypeSchema>;

export const paymentMethodSchema = z.object({
  id: z.string(),
  code: z.string(),
  name: z.string(),
  type: paymentMethodTypeSchema,
  requiresReference: z.boolean(),
});
export type PaymentMethod = z.infer<typeof paymentMethodSchema>;

export const posStaySchema = z.object({
  id: z.string(),
  stayNumber: z.string(),
  room: z.object({ number: z.string() }),
  primaryGuest: z.object({ firstName: z.string(), lastName: z.string() }),
});
export type PosStay = z.infer<typeof posStaySchema>;

export const posBootstrapSchema = z.object({
  property: z.object({ name: z.string(), currency: z.string() }),
  categories: z.array(
    z.object({
      id: z.string(),
      name: z.string(),
      items: z.array(
        z.object({
          id: z.string(),
          name: z.string(),
          description: z.string().optional(),
          price: moneyTextSchema,
          imageUrl: z.string().optional(),
          stockControlled: z.boolean().optional(),
          availableQuantity: moneyTextSchema.nullish(),
        }),
      ),
    }),
  ),
  tables: z.array(
    z.object({ id: z.string(), code: z.string(), name: z.string(), area: z.string().optional(), capacity: z.number() }),
  ),
  orders: z.array(posOrderSchema),
  stays: z.array(posStaySchema),
  paymentMethods: z.array(paymentMethodSchema),
  ownerHouseApprovers: z.array(z.object({ id: z.string(), firstName: z.string(), lastName: z.string() })),
});
export type PosBootstrap = z.infer<typeof posBootstrapSchema>;

export const posBootstrapEnvelopeSchema = z.object({
  data: posBootstrapSchema,
  source: z.enum(["CLOUD", "CACHE"]),
  cachedAt: z.string(),
});
export type PosBootstrapEnvelope = z.infer<typeof posBootstrapEnvelopeSchema>;

export const posOrderResultSchema = z.object({
  operationId: z.string(),
  state: z.enum(["SYNCED", "QUEUED", "CONFLICT"]),
  order: posOrderSchema.nullable(),
  message: z.string(),
});
export type PosOrderResult = z.infer<typeof posOrderResultSchema>;

export const productionOrderSchema = z.object({
  id: z.string(),
  orderNumber: z.string(),
  orderType: z.string(),
  status: z.string(),
  customerName: optionalTextSchema,
  notes: optionalTextSchema,
  sentAt: optionalTextSchema,
  openedAt: z.string().optional(),
  openedBy: z.object({ firstName: z.string(), lastName: z.string() }).nullish(),
  table: z.object({ code: z.string() }).nullish(),
  stay: z.object({ room: z.object({ number: z.string() }) }).nullish(),
  items: z.array(
    z.object({ id: z.string(), itemName: z.string(), quantity: moneyTextSchema, notes: optionalTextSchema }),
  ),
});
export type ProductionOrder = z.infer<typeof productionOrderSchema>;

// ---------------------------------------------------------------------------
// What the screens send.

export const posOrderTypeSchema = z.enum(["DINE_IN", "TAKEAWAY", "ROOM_SERVICE"]);
export type PosOrderType = z.infer<typeof posOrderTypeSchema>;

export const posOrderInputSchema = z.object({
  clientReference: z.string(),
  orderType: posOrderTypeSchema,
  tableId: z.string().optional(),
  stayId: z.string().optional(),
  customerName: z.string().optional(),
  covers: z.int().optional(),
  notes: z.string().optional(),
  action: z.enum(["HOLD", "SEND"]),
  items: z.array(z.object({ menuItemId: z.string(), quantity: z.number(), notes: z.string().optional() })),
});
export type PosOrderInput = z.infer<typeof posOrderInputSchema>;

/** The most payment lines one settlement takes; the backend refuses a fifth. */
export const MAX_POS_PAYMENTS = 4;

export const posCompletionInputSchema = z.object({
  postToRoom: z.boolean().optional(),
  stayId: z.string().optional(),
  payments: z
    .array(z.object({ paymentMethodId: z.string(), amount: z.number(), reference: z.string().optional() }))
    .max(MAX_POS_PAYMENTS)
    .optional(),
  ownerHouse: z.record(z.string(), z.unknown()).optional(),
});
export type PosCompletionInput = z.infer<typeof posCompletionInputSchema>;

export const productionStatusSchema = z.enum(["PREPARING", "READY", "SERVED"]);
export type ProductionStatus = z.infer<typeof productionStatusSchema>;

// ---------------------------------------------------------------------------
// The seven commands.

const outletArgs = z.object({ apiBaseUrl: z.string(), outlet: posOutletSchema });

// The bootstrap's data is checked after the call, its long lists in slices: a
// large hotel's has hundreds of menu items and thousands of in-house stays.
const bootstrapCommand = defineCommand({
  name: "load_pos_bootstrap",
  args: outletArgs,
  reply: posBootstrapEnvelopeSchema.extend({ data: z.unknown() }),
});
const BOOTSTRAP_LISTS = {
  categories: posBootstrapSchema.shape.categories.element,
  tables: posBootstrapSchema.shape.tables.element,
  orders: posOrderSchema,
  stays: posStaySchema,
};

// The menu and the in-house stays, checked by hand when plainly well formed,
// with exactly what their schemas give: only the schema's keys kept, money as
// text, an absent optional key left absent. Anything else goes to the schema.

function quickStay(value: unknown): PosStay | undefined {
  if (!isPlain(value) || !isText(value.id) || !isText(value.stayNumber)) return undefined;
  const { room, primaryGuest } = value;
  if (!isPlain(room) || !isText(room.number)) return undefined;
  if (!isPlain(primaryGuest) || !isText(primaryGuest.firstName) || !isText(primaryGuest.lastName)) return undefined;
  return {
    id: value.id,
    stayNumber: value.stayNumber,
    room: { number: room.number },
    primaryGuest: { firstName: primaryGuest.firstName, lastName: primaryGuest.lastName },
  };
}

function quickMenuItem(value: unknown): Plain | undefined {
  if (!isPlain(value) || !isText(value.id) || !isText(value.name)) return undefined;
  const price = moneyTextOf(value.price);
  if (price === undefined || !isOptionalText(value.description) || !isOptionalText(value.imageUrl)) return undefined;
  if (value.stockControlled !== undefined && typeof value.stockControlled !== "boolean") return undefined;
  const item: Plain = { id: value.id, name: value.name };
  if ("description" in value) item.description = value.description;
  item.price = price;
  if ("imageUrl" in value) item.imageUrl = value.imageUrl;
  if ("stockControlled" in value) item.stockControlled = value.stockControlled;
  if ("availableQuantity" in value) {
    const quantity = value.availableQuantity;
    if (quantity === undefined || quantity === null) item.availableQuantity = quantity;
    else {
      const text = moneyTextOf(quantity);
      if (text === undefined) return undefined;
      item.availableQuantity = text;
    }
  }
  return item;
}

function quickCategory(value: unknown): Plain | undefined {
  if (!isPlain(value) || !isText(value.id) || !isText(value.name) || !Array.isArray(value.items)) return undefined;
  const items: Plain[] = [];
  for (const entry of value.items as unknown[]) {
    const item = quickMenuItem(entry);
    if (item === undefined) return undefined;
    items.push(item);
  }
  return { id: value.id, name: value.name, items };
}

function quickBootstrapEntry(list: string, item: unknown): unknown {
  if (list === "stays") return quickStay(item);
  if (list === "categories") return quickCategory(item);
  return undefined;
}
const historyCommand = defineCommand({
  name: "load_pos_order_history",
  args: outletArgs.extend({ from: z.string(), to: z.string() }),
  reply: z.array(posOrderSchema),
});
const submitCommand = defineCommand({
  name: "submit_pos_order",
  args: outletArgs.extend({ order: posOrderInputSchema }),
  reply: posOrderResultSchema,
});
const completeCommand = defineCommand({
  name: "complete_pos_order",
  args: outletArgs.extend({ orderId: z.string(), completion: posCompletionInputSchema }),
  reply: posOrderSchema,
});
const voidCommand = defineCommand({
  name: "void_pos_order",
  args: outletArgs.extend({ orderId: z.string(), reason: z.string() }),
  reply: posOrderSchema,
});
const productionCommand = defineCommand({
  name: "load_production_orders",
  args: outletArgs,
  reply: z.array(productionOrderSchema),
});
const productionStatusCommand = defineCommand({
  name: "update_production_status",
  args: outletArgs.extend({ orderId: z.string(), status: productionStatusSchema }),
  reply: productionOrderSchema,
});

export async function loadPosBootstrap(apiBaseUrl: string, outlet: PosOutlet): Promise<PosBootstrapEnvelope> {
  const envelope = await bootstrapCommand({ apiBaseUrl, outlet });
  const data = await safeParseInSlices(posBootstrapSchema, envelope.data, BOOTSTRAP_LISTS, quickBootstrapEntry);
  if (data.success) return { ...envelope, data: data.data };
  // Named against the whole reply, as every other reply of the wrong shape is.
  const whole = posBootstrapEnvelopeSchema.safeParse(envelope);
  throw toCommandError(whole.success ? data.error : whole.error);
}

export function loadPosOrderHistory(apiBaseUrl: string, outlet: PosOutlet, from: string, to: string): Promise<PosOrder[]> {
  return historyCommand({ apiBaseUrl, outlet, from, to });
}

export function submitPosOrder(apiBaseUrl: string, outlet: PosOutlet, order: PosOrderInput): Promise<PosOrderResult> {
  return submitCommand({ apiBaseUrl, outlet, order });
}

export function completePosOrder(
  apiBaseUrl: string,
  outlet: PosOutlet,
  orderId: string,
  completion: PosCompletionInput,
): Promise<PosOrder> {
  return completeCommand({ apiBaseUrl, outlet, orderId, completion });
}

export function voidPosOrder(apiBaseUrl: string, outlet: PosOutlet, orderId: string, reason: string): Promise<PosOrder> {
  return voidCommand({ apiBaseUrl, outlet, orderId, reason });
}

export function loadProductionOrders(apiBaseUrl: string, outlet: PosOutlet): Promise<ProductionOrder[]> {
  return productionCommand({ apiBaseUrl, outlet });
}

export function updateProductionStatus(
  apiBaseUrl: string,
  outlet: PosOutlet,
  orderId: string,
  status: ProductionStatus,
): Promise<ProductionOrder> {
  return productionStatusCommand({ apiBaseUrl, outlet, orderId, status });
}

// ---------------------------------------------------------------------------
// Money and dates the screens check before they call.

/** Payments settle an order when their sum is within half a cent of its total. */
export function paymentsMatchTotal(amounts: readonly number[], total: number): boolean {
  const sum = amounts.reduce((running, amount) => running + (Number.isFinite(amount) ? amount : 0), 0);
  return Math.abs(sum - total) <= 0.005 + 1e-9;
}

export const INVALID_ORDER_DATE_MESSAGE = "Choose a valid order date.";

/** Milliseconds that `timeZone`'s wall clock is ahead of UTC at `instant`. */
function zoneOffset(instant: number, timeZone: string): number {
  const parts = new Intl.DateTimeFormat("en-US", {
    timeZone,
    hourCycle: "h23",
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    second: "2-digit",
  }).formatToParts(new Date(instant));
  const part = (type: Intl.DateTimeFormatPartTypes) => Number(parts.find((entry) => entry.type === type)?.value);
  const wall = Date.UTC(part("year"), part("month") - 1, part("day"), part("hour"), part("minute"), part("second"));
  return wall - (instant - (instant % 1000));
}

/** The instant of `timeZone`'s wall-clock midnight starting the calendar day y-m-d. */
function zoneMidnight(year: number, month: number, day: number, timeZone: string): number {
  const wall = Date.UTC(year, month - 1, day);
  // The offset at midnight may differ from the one a day's guess finds when
  // the clocks change that night; the second pass settles it.
  let instant = wall - zoneOffset(wall, timeZone);
  instant = wall - zoneOffset(instant, timeZone);
  return instant;
}

/**
 * The history window of one calendar day ("YYYY-MM-DD"): from its midnight
 * to the next midnight, as UTC time stamps (24 characters, ending in "Z").
 * Midnights are taken in `timeZone` (the hotel's, from the session) when
 * given, else in the workstation's own zone; a day with a clock change spans
 * 23 or 25 hours. A day that cannot be read throws "Choose a valid order date.".
 */
export function orderHistoryDayRange(day: string, timeZone?: string): { from: string; to: string } {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) throw new Error(INVALID_ORDER_DATE_MESSAGE);
  const [year, month, date] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const check = new Date(Date.UTC(year, month - 1, date));
  if (check.getUTCFullYear() !== year || check.getUTCMonth() !== month - 1 || check.getUTCDate() !== date) {
    throw new Error(INVALID_ORDER_DATE_MESSAGE);
  }
  let from: number;
  let to: number;
  try {
    from = timeZone ? zoneMidnight(year, month, date, timeZone) : new Date(year, month - 1, date).getTime();
    to = timeZone ? zoneMidnight(year, month, date + 1, timeZone) : new Date(year, month - 1, date + 1).getTime();
  } catch {
    throw new Error(INVALID_ORDER_DATE_MESSAGE);
  }
  if (!Number.isFinite(from) || !Number.isFinite(to)) throw new Error(INVALID_ORDER_DATE_MESSAGE);
  return { from: new Date(from).toISOString(), to: new Date(to).toISOString() };
}
