import type { DesktopStatus } from "../../lib/status-commands";
import type { Theme } from "../../lib/theme";
import { PendingSessionScreen } from "./PendingSessionScreen";

export interface SignInValues {
  email: string;
  password: string;
  rememberDevice: boolean;
}

export interface SignInScreenProps {
  deviceStatus: DesktopStatus | null;
  initialError: string | null;
  onLogin: (values: SignInValues) => Promise<void>;
  theme: Theme;
  onToggleTheme: () => void;
}

export function SignInScreen({ theme, onToggleTheme }: SignInScreenProps) {
  return (
    <PendingSessionScreen theme={theme} onToggleTheme={onToggleTheme}>
      Sign-in is not available in this build yet.
    </PendingSessionScreen>
  );
}
