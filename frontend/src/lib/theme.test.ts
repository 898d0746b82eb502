import { describe, expect, it } from "vitest";
import { applyTheme, readStoredTheme, THEME_STORAGE_KEY, toggleTheme } from "./theme";

describe("theme", () => {
  it.each([
    [null, "light"],
    ["dark", "dark"],
    ["light", "light"],
    ["Dark", "light"],
    ["", "light"],
    ["solarized", "light"],
  ])("stored %j reads as %s", (stored, expected) => {
    if (stored !== null) window.localStorage.setItem(THEME_STORAGE_KEY, stored);
    expect(readStoredTheme()).toBe(expected);
  });

  it("applies dark and back to light on the root element and in storage", () => {
    const root = document.documentElement;

    applyTheme("dark");
    expect(root.classList.contains("dark")).toBe(true);
    expect(root.style.colorScheme).toBe("dark");
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe("dark");

    applyTheme("light");
    expect(root.classList.contains("dark")).toBe(false);
    expect(root.style.colorScheme).toBe("light");
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe("light");
  });

  it.each([
    ["light", "dark"],
    ["dark", "light"],
    ["anything", "light"],
  ])("toggles %s to %s", (from, to) => {
    expect(toggleTheme(from)).toBe(to);
  });
});
