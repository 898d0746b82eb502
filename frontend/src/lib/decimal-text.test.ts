import { describe, expect, it } from "vitest";
import { z } from "zod";
import { decimalOrBlankSchema, decimalPlaces, decimalSchema, readDecimal } from "./decimal-text";

describe("readDecimal", () => {
  it.each([
    ["5000.00", 5000],
    ["-12.5", -12.5],
    ["+3", 3],
    ["007", 7],
    ["0.125", 0.125],
    [42, 42],
    [2.5, 2.5],
    ["-0", 0],
    ["-0.00", 0],
    [-0, 0],
  ])("reads %j as %j", (value, expected) => {
    expect(Object.is(readDecimal(value), expected)).toBe(true);
  });

  it.each(["NaN", "1e999", "1e3", "0x10", "abc", "", " 5", "5 ", "1.", ".5", "1.2.3", "Infinity", "--1", "1,5", "٣"])(
    "refuses %j",
    (value) => {
      expect(readDecimal(value)).toBeNull();
    },
  );

  it.each([NaN, Infinity, -Infinity, null, undefined, true, {}, []])("refuses the value %j", (value) => {
    expect(readDecimal(value)).toBeNull();
  });

  it("refuses a digit string too long to be a finite number", () => {
    expect(readDecimal("9".repeat(400))).toBeNull();
  });

  it("counts the digits after the point", () => {
    expect(decimalPlaces("12.345")).toBe(3);
    expect(decimalPlaces("12")).toBe(0);
    expect(decimalPlaces(12.5)).toBe(0);
  });
});

describe("decimal schemas", () => {
  it("turn decimal texts into numbers and name anything else", () => {
    const schema = z.object({ total: decimalSchema });
    expect(schema.parse({ total: "1250.50" })).toEqual({ total: 1250.5 });
    const failed = schema.safeParse({ total: "NaN" });
    expect(failed.success).toBe(false);
    expect(failed.error?.issues[0]).toMatchObject({ path: ["total"], message: "expected a decimal number" });
  });

  it("read a blank report cell as 0 only where blanks are allowed", () => {
    expect(decimalOrBlankSchema.parse("")).toBe(0);
    expect(decimalSchema.safeParse("").success).toBe(false);
    expect(decimalOrBlankSchema.safeParse("1e5").success).toBe(false);
  });
});
