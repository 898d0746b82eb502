import { z } from "zod";

// An amount or quantity as the cloud writes it: an optional sign, digits, and
// at most one decimal point with digits after it. The script's own number
// conversion also takes exponents, hexadecimal, blanks, "Infinity" and
// leading "0x" forms, none of which is an amount; a screen that showed them
// would print "NGN NaN" or "16×".
const DECIMAL_TEXT = /^[+-]?\d+(\.\d+)?$/;

/** What a reply check says of a value that is not a decimal number. */
export const DECIMAL_EXPECTED = "expected a decimal number";

/**
 * The number a decimal text or a finite JSON number stands for, or null for
 * anything else. Minus zero reads as zero, so no amount shows as "-0.00".
 */
export function readDecimal(value: unknown): number | null {
  let number: number;
  if (typeof value === "number") number = value;
  else if (typeof value === "string" && DECIMAL_TEXT.test(value)) number = Number(value);
  else return null;
  if (!Number.isFinite(number)) return null;
  return number === 0 ? 0 : number;
}

/** How many digits a decimal text carries after its point (0 for a number or a whole text). */
export function decimalPlaces(value: unknown): number {
  if (typeof value !== "string" || !DECIMAL_TEXT.test(value)) return 0;
  const point = value.indexOf(".");
  return point < 0 ? 0 : value.length - point - 1;
}

function toDecimal(value: unknown, context: z.RefinementCtx): number {
  const number = readDecimal(value);
  if (number === null) {
    context.addIssue({ code: "custom", message: DECIMAL_EXPECTED });
    return z.NEVER;
  }
  return number;
}

/** An amount or quantity of a reply: a finite number or a decimal text, read as a number. */
export const decimalSchema = z.union([z.number(), z.string()]).transform(toDecimal);

/** As decimalSchema, with a blank text read as 0 (reports that leave empty cells blank). */
export const decimalOrBlankSchema = z
  .union([z.number(), z.string()])
  .transform((value, context) => (value === "" ? 0 : toDecimal(value, context)));
