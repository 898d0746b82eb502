import { describe, expect, it } from "vitest";
import { z } from "zod";
import { decimalSchema } from "./decimal-text";
import { replyProblemText } from "./reply-problem";

const problem = (schema: z.ZodType, value: unknown) => {
  const result = schema.safeParse(value);
  if (result.success) throw new Error("expected a failure");
  return replyProblemText(result.error);
};

describe("replyProblemText", () => {
  it("names where the first problem sits and what was expected", () => {
    const schema = z.object({ categories: z.array(z.object({ items: z.array(z.object({ price: decimalSchema })) })) });
    expect(problem(schema, { categories: [{ items: [{ price: "1" }, { price: "0x10" }] }] })).toBe(
      "The reply from the desktop service could not be used: at categories[0].items[1].price, expected a decimal number.",
    );
  });

  it("speaks of the reply itself when it has the wrong type", () => {
    expect(problem(z.array(z.string()), { not: "a list" })).toBe(
      "The reply from the desktop service could not be used: invalid input: expected array, received object.",
    );
  });

  it("stays one short sentence for a reply with thousands of problems and deep paths", () => {
    const deep = z.object({ ["a".repeat(300)]: z.array(z.object({ ["b".repeat(300)]: z.number() })) });
    const value = { ["a".repeat(300)]: Array.from({ length: 5000 }, () => ({ ["b".repeat(300)]: "x" })) };
    const text = problem(deep, value);
    expect(text.length).toBeLessThanOrEqual(210);
    expect(text).not.toContain("\n");
    expect(text.endsWith(".")).toBe(true);
  });

  it("keeps a long enum message short", () => {
    const text = problem(z.object({ status: z.enum(Array.from({ length: 200 }, (_, i) => `STATE_${i}`) as [string, ...string[]]) }), {
      status: "X",
    });
    expect(text.length).toBeLessThanOrEqual(210);
    expect(text).toContain("at status,");
  });
});
