import type { ReactNode } from "react";
import { AppHeader } from "../../components/ui/AppHeader";
import type { Theme } from "../../lib/theme";

interface PendingSessionScreenProps {
  theme: Theme;
  onToggleTheme: () => void;
  children: ReactNode;
}

/** Stand-in frame for the session screens until their forms land. */
export function PendingSessionScreen({ theme, onToggleTheme, children }: PendingSessionScreenProps) {
  return (
    <div className="min-h-screen bg-background text-foreground">
      <AppHeader theme={theme} onToggleTheme={onToggleTheme} />
      <div className="flex min-h-[calc(100vh-3.5rem)] items-center justify-center p-5 text-center">
        <p className="max-w-md text-sm text-muted-foreground">{children}</p>
      </div>
    </div>
  );
}
