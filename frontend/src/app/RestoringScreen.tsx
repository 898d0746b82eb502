import { LoaderCircle } from "lucide-react";
import { AppHeader } from "../components/ui/AppHeader";
import type { Theme } from "../lib/theme";

export interface RestoringScreenProps {
  theme: Theme;
  onToggleTheme: () => void;
}

export function RestoringScreen({ theme, onToggleTheme }: RestoringScreenProps) {
  return (
    <div className="min-h-screen bg-background text-foreground">
      <AppHeader theme={theme} onToggleTheme={onToggleTheme} />
      <div
        role="status"
        className="flex min-h-[calc(100vh-3.5rem)] flex-col items-center justify-center gap-2 text-center"
      >
        <LoaderCircle
          className="size-5 animate-spin text-muted-foreground motion-reduce:animate-none"
          aria-hidden="true"
        />
        <p className="text-sm font-medium">Opening this workstation…</p>
        <p className="text-xs text-muted-foreground">Checking the secure saved session</p>
      </div>
    </div>
  );
}
