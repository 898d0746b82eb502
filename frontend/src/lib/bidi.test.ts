import { describe, expect, it } from "vitest";
import { isolate, isolatedTextOf, withoutIsolates } from "./bidi";

describe("isolate", () => {
  it.each([
    ["a plain name", "Ada", "\u2068Ada\u2069"],
    ["a right-to-left override, ended by the isolate's own pop", "\u202Eevil", "\u2068\u202Eevil\u2069"],
    ["a pop the data did not open, dropped", "a\u2069\u202Eb", "\u2068a\u202Eb\u2069"],
    ["an isolate the data left open, closed before the isolate's own pop", "\u2067abc", "\u2068\u2067abc\u2069\u2069"],
    ["a balanced isolate inside, kept", "\u2067x\u2069y", "\u2068\u2067x\u2069y\u2069"],
  ])("%s", (_label, data, expected) => {
    expect(isolate(data)).toBe(expected);
  });

  it("leaves the words as they were for a reader", () => {
    expect(withoutIsolates(`Room ${isolate("104")} status updated.`)).toBe("Room 104 status updated.");
  });
});

describe("isolatedTextOf", () => {
  it("keeps each <bdi> of a drawn line isolated in its plain text", () => {
    const line = document.createElement("p");
    line.innerHTML = "<bdi>RES-1</bdi> · Room <bdi>\u202E101</bdi> · <span><bdi>17 Dec</bdi></span>";
    expect(isolatedTextOf(line)).toBe("\u2068RES-1\u2069 · Room \u2068\u202E101\u2069 · \u206817 Dec\u2069");
  });
});
