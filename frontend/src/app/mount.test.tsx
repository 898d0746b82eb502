import { describe, expect, it } from "vitest";
import { mountDesktopApp } from "./mount";

describe("mountDesktopApp", () => {
  it("refuses a page without the root element", () => {
    expect(() => mountDesktopApp(null)).toThrow("Desktop application root was not found.");
  });
});
