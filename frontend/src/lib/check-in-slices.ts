import { z } from "zod";

/** Checking a large reply runs in slices of about this long, the page drawing in between. */
export const CHECK_SLICE_MS = 25;

/** Lets the page handle its events and draw a frame before the next slice. */
export function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

// Checks for the hand-written quick paths: an item that passes them is well
// formed, anything else goes to its schema.
export type Plain = Record<string, unknown>;
export const isPlain = (value: unknown): value is Plain => typeof value === "object" && value !== null && !Array.isArray(value);
export const isText = (value: unknown): value is string => typeof value === "string";
export const isOptionalText = (value: unknown) => value === undefined || typeof value === "string";

/**
 * `schema.safeParse(value)` with the same result, but the long arrays named in
 * `lists` are checked item by item (with `lists[key]`, the array's own item
 * schema) in slices, so a reply of thousands of entries never holds the page
 * in one task. Any mismatch is left to the whole schema, which then names the
 * issues exactly as it always does: only the well-formed case is sliced.
 * `quick`, when given, answers an item exactly as its schema would, or
 * undefined to let the schema check it.
 */
export async function safeParseInSlices<Shape extends z.ZodRawShape>(
  schema: z.ZodObject<Shape>,
  value: unknown,
  lists: { [Key in keyof Shape]?: z.ZodType },
  quick: (list: string, item: unknown) => unknown = () => undefined,
): Promise<z.ZodSafeParseResult<z.output<z.ZodObject<Shape>>>> {
  const whole = () => schema.safeParse(value);
  if (!isPlain(value)) return whole();
  const output: Record<string, unknown> = {};
  let sliceStart = performance.now();
  for (const [key, fieldSchema] of Object.entries(schema.shape) as Array<[string, z.ZodType]>) {
    const raw = value[key];
    const itemSchema = (lists as Record<string, z.ZodType | undefined>)[key];
    if (itemSchema === undefined || !Array.isArray(raw)) {
      const field = fieldSchema.safeParse(raw);
      if (!field.success) return whole();
      // An absent optional key stays absent, as the object schema leaves it.
      if (field.data !== undefined || key in value) output[key] = field.data;
      continue;
    }
    const items: unknown[] = new Array(raw.length);
    for (let index = 0; index < raw.length; index++) {
      if (performance.now() - sliceStart > CHECK_SLICE_MS) {
        await yieldToPage();
        sliceStart = performance.now();
      }
      const quickItem = quick(key, raw[index]);
      if (quickItem !== undefined) {
        items[index] = quickItem;
        continue;
      }
      const item = itemSchema.safeParse(raw[index]);
      if (!item.success) return whole();
      items[index] = item.data;
    }
    output[key] = items;
  }
  return { success: true, data: output as z.output<z.ZodObject<Shape>> };
}
