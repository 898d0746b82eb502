import { LoaderCircle, LockKeyhole } from "lucide-react";
import { useState, type FormEvent } from "react";
import { AppHeader } from "../../components/ui/AppHeader";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import type { Theme } from "../../lib/theme";
import { FormErrorAlert } from "./FormErrorAlert";

export interface LockScreenProps {
  email: string;
  onUnlock: (password: string) => Promise<void>;
  onSignOut: () => void;
  theme: Theme;
  onToggleTheme: () => void;
}

export const UNLOCK_FAILED_MESSAGE = "Unlock failed.";

export function LockScreen({ email, onUnlock, onSignOut, theme, onToggleTheme }: LockScreenProps) {
  const [password, setPassword] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [unlocking, setUnlocking] = useState(false);

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    // The field is required; Enter on an empty field sends nothing.
    if (password === "" || unlocking) return;
    setError(null);
    setUnlocking(true);
    try {
      await onUnlock(password);
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : UNLOCK_FAILED_MESSAGE);
      setPassword("");
    } finally {
      setUnlocking(false);
    }
  }

  return (
    <div className="min-h-screen bg-background text-foreground">
      <AppHeader theme={theme} onToggleTheme={onToggleTheme} />
      <main className="flex min-h-[calc(100vh-3.5rem)] items-center justify-center px-5 py-10">
        <section aria-labelledby="lock-title" className="w-full max-w-sm">
          <div className="mb-6 flex flex-col items-center gap-3 text-center">
            <div className="flex size-12 items-center justify-center rounded-xl bg-primary text-primary-foreground">
              <LockKeyhole className="size-5" aria-hidden="true" />
            </div>
            <h1 id="lock-title" className="text-2xl font-semibold tracking-tight">
              Workstation locked
            </h1>
            <p className="text-sm break-all text-muted-foreground">{email}</p>
          </div>

          <div className="rounded-lg border bg-card p-6 text-card-foreground shadow-xs">
            <form onSubmit={submit} className="flex flex-col gap-4">
              {error && <FormErrorAlert message={error} />}
              <div className="flex flex-col gap-2">
                <label htmlFor="unlock-password" className="text-sm font-medium">
                  Account password
                </label>
                <Input
                  id="unlock-password"
                  name="unlock-password"
                  type="password"
                  autoComplete="current-password"
                  autoFocus
                  required
                  value={password}
                  onChange={(event) => setPassword(event.target.value)}
                  disabled={unlocking}
                />
              </div>
              <Button type="submit" disabled={unlocking || password === ""} className="w-full">
                {unlocking ? (
                  <>
                    <LoaderCircle
                      className="animate-spin motion-reduce:animate-none"
                      aria-hidden="true"
                    />
                    Unlocking…
                  </>
                ) : (
                  <>
                    <LockKeyhole aria-hidden="true" />
                    Unlock
                  </>
                )}
              </Button>
            </form>
          </div>

          <div className="mt-4 flex flex-col items-center gap-2 text-center">
            <Button variant="ghost" onClick={onSignOut}>
              Sign out instead
            </Button>
            <p className="text-xs text-muted-foreground">
              Offline unlock uses a protected Argon2id verifier in this computer’s credential vault.
            </p>
          </div>
        </section>
      </main>
    </div>
  );
}
