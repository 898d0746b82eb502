import type { Theme } from "../../lib/theme";
import { PendingSessionScreen } from "./PendingSessionScreen";

export interface LockScreenProps {
  email: string;
  onUnlock: (password: string) => Promise<void>;
  onSignOut: () => void;
  theme: Theme;
  onToggleTheme: () => void;
}

export function LockScreen({ theme, onToggleTheme }: LockScreenProps) {
  return (
    <PendingSessionScreen theme={theme} onToggleTheme={onToggleTheme}>
      This workstation is locked. Unlocking is not available in this build yet.
    </PendingSessionScreen>
  );
}
