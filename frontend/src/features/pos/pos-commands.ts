import { z } from "zod";
import { defineCommand } from "../../lib/define-command";

export type PosOutlet = "RESTAURANT" | "BAR";
export type PosOrderType = "DINE_IN" | "TAKEAWAY" | "ROOM_SERVICE";
export type PosOrderAction = "HOLD" | "SEND";

/** Money and quantities travel as texts; a number is turned into its text. */
export const moneyTextSchema = z.union([z.string(), z.number()]).transform((value) => String(value));
/** A text, null or absent; null reads as absent. */
export const optionalTextSchema = z
  .string()
  .nullish()
  .transform((value) => value ?? undefined)
  .optional();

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
    .optional()
    .transform((items) => items ?? []),
});
export type PosOrder = z.infer<typeof posOrderSchema>;

export const PAYMENT_METHOD_TYPES = ["CASH", "CARD", "BANK_TRANSFER", "MOBILE_MONEY", "CREDIT_ACCOUNT", "OTHER"] as const;
export const paymentMethodSchema = z.object({
  id: z.string(),
  code: z.string(),
  name: z.string(),
  type: z.enum(PAYMENT_METHOD_TYPES),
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

export const posMenuItemSchema = z.object({
  id: z.string(),
  name: z.string(),
  description: optionalTextSchema,
  price: moneyTextSchema,
  imageUrl: optionalTextSchema,
  stockControlled: z.boolean().optional(),
  availableQuantity: moneyTextSchema.nullish(),
});
export type PosMenuItem = z.infer<typeof posMenuItemSchema>;

export const posTableSchema = z.object({
  id: z.string(),
  code: z.string(),
  name: z.string(),
  area: optionalTextSchema,
  capacity: z.number(),
});
export type PosTable = z.infer<typeof posTableSchema>;

export const posBootstrapSchema = z.object({
  property: z.object({ name: z.string(), currency: z.string() }),
  categories: z.array(z.object({ id: z.string(), name: z.string(), items: z.array(posMenuItemSchema) })),
  tables: z.array(posTableSchema),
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

export interface PosOrderInput {
  clientReference: string;
  orderType: PosOrderType;
  tableId?: string;
  stayId?: string;
  action: PosOrderAction;
  items: { menuItemId: string; quantity: number }[];
}

export interface PosCompletionInput {
  postToRoom?: boolean;
  stayId?: string;
  payments?: { paymentMethodId: string; amount: number; reference?: string }[];
  ownerHouse?: Record<string, unknown>;
}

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
    z.object({
      id: z.string(),
      itemName: z.string(),
      quantity: moneyTextSchema,
      notes: optionalTextSchema,
    }),
  ),
});
export type ProductionOrder = z.infer<typeof productionOrderSchema>;

const outletSchema = z.enum(["RESTAURANT", "BAR"]);
const outletArgs = z.object({ apiBaseUrl: z.string(), outlet: outletSchema });

const bootstrapCommand = defineCommand({ name: "load_pos_bootstrap", args: outletArgs, reply: posBootstrapEnvelopeSchema });
const submitCommand = defineCommand({
  name: "submit_pos_order",
  args: outletArgs.extend({ order: z.custom<PosOrderInput>() }),
  reply: posOrderResultSchema,
});
const completeCommand = defineCommand({
  name: "complete_pos_order",
  args: outletArgs.extend({ orderId: z.string(), completion: z.custom<PosCompletionInput>() }),
  reply: posOrderSchema,
});
const historyCommand = defineCommand({
  name: "load_pos_order_history",
  args: outletArgs.extend({ from: z.string(), to: z.string() }),
  reply: z.array(posOrderSchema),
});
const voidCommand = defineCommand({
  name: "void_pos_order",
  args: outletArgs.extend({ orderId: z.string(), reason: z.string() }),
  reply: posOrderSchema,
});
const productionListCommand = defineCommand({
  name: "load_production_orders",
  args: outletArgs,
  reply: z.array(productionOrderSchema),
});
const productionUpdateCommand = defineCommand({
  name: "update_production_status",
  args: outletArgs.extend({ orderId: z.string(), status: z.string() }),
  reply: productionOrderSchema,
});

export function loadPosBootstrap(apiBaseUrl: string, outlet: PosOutlet): Promise<PosBootstrapEnvelope> {
  return bootstrapCommand({ apiBaseUrl, outlet });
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

export function loadPosOrderHistory(apiBaseUrl: string, outlet: PosOutlet, from: string, to: string): Promise<PosOrder[]> {
  return historyCommand({ apiBaseUrl, outlet, from, to });
}

export function voidPosOrder(apiBaseUrl: string, outlet: PosOutlet, orderId: string, reason: string): Promise<PosOrder> {
  return voidCommand({ apiBaseUrl, outlet, orderId, reason });
}

export function loadProductionOrders(apiBaseUrl: string, outlet: PosOutlet): Promise<ProductionOrder[]> {
  return productionListCommand({ apiBaseUrl, outlet });
}

export function updateProductionStatus(
  apiBaseUrl: string,
  outlet: PosOutlet,
  orderId: string,
  status: "PREPARING" | "READY" | "SERVED",
): Promise<ProductionOrder> {
  return productionUpdateCommand({ apiBaseUrl, outlet, orderId, status });
}
