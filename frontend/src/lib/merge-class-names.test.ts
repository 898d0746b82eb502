import { describe, expect, it } from "vitest";
import { mergeClassNames } from "./merge-class-names";

describe("mergeClassNames", () => {
  it("joins texts, lists and true-valued object keys, skipping empty values", () => {
    expect(
      mergeClassNames("a", ["b", ["c"]], { d: true, e: false }, null, undefined, false, 0, ""),
    ).toBe("a b c d");
  });

  it.each([
    ["padding", "px-3 h-9", "px-6", "h-9 px-6"],
    ["theme colour", "bg-primary text-primary-foreground", "bg-destructive", "text-primary-foreground bg-destructive"],
    ["text size beside text colour", "text-sm text-primary", "text-xs", "text-primary text-xs"],
    ["hover state kept apart", "bg-muted hover:bg-primary", "bg-card", "hover:bg-primary bg-card"],
  ])("a later %s class wins", (_kind, defaults, caller, expected) => {
    expect(mergeClassNames(defaults, caller)).toBe(expected);
  });
});
