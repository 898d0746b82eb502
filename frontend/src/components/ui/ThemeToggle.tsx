import { Moon, Sun } from "lucide-react";
import type { Theme } from "../../lib/theme";
import { Button } from "./Button";

export interface ThemeToggleProps {
  theme: Theme;
  onToggle: () => void;
}

export function ThemeToggle({ theme, onToggle }: ThemeToggleProps) {
  const label = theme === "dark" ? "Use light theme" : "Use dark theme";
  return (
    <Button variant="ghost" size="icon" aria-label={label} title={label} onClick={onToggle}>
      {theme === "dark" ? <Sun aria-hidden="true" /> : <Moon aria-hidden="true" />}
    </Button>
  );
}
