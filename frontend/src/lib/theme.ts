export type Theme = "light" | "dark";

export const THEME_STORAGE_KEY = "korvane-desktop-theme";

export function readStoredTheme(): Theme {
  try {
    return window.localStorage.getItem(THEME_STORAGE_KEY) === "dark" ? "dark" : "light";
  } catch {
    // Storage can be unavailable in a locked-down web view; fall back quietly.
    return "light";
  }
}

export function applyTheme(theme: Theme): void {
  const root = document.documentElement;
  root.classList.toggle("dark", theme === "dark");
  root.style.colorScheme = theme;
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, theme);
  } catch {
    // The theme still applies for this run even if it cannot be remembered.
  }
}

export function toggleTheme(theme: Theme | string): Theme {
  return theme === "light" ? "dark" : "light";
}
