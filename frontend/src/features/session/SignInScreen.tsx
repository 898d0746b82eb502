import {
  Eye,
  EyeOff,
  LoaderCircle,
  LockKeyhole,
  Mail,
  ShieldCheck,
} from "lucide-react";
import { useState, type FormEvent } from "react";
import { AppHeader } from "../../components/ui/AppHeader";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import type { DesktopStatus } from "../../lib/status-commands";
import type { Theme } from "../../lib/theme";
import { FormErrorAlert } from "./FormErrorAlert";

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

export const SIGN_IN_INVALID_MESSAGE = "Enter a valid work email and password.";
export const SIGN_IN_FAILED_MESSAGE = "Sign-in could not be completed.";
const MIN_PASSWORD_LENGTH = 8;

export function SignInScreen({
  deviceStatus,
  initialError,
  onLogin,
  theme,
  onToggleTheme,
}: SignInScreenProps) {
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [rememberDevice, setRememberDevice] = useState(true);
  const [passwordVisible, setPasswordVisible] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const shownError = error || initialError || null;
  const needsFirstSetup = !deviceStatus?.propertyId;

  async function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    setError(null);
    // A rough check only; the backend normalises and judges the address.
    if (!email.includes("@") || password.length < MIN_PASSWORD_LENGTH) {
      setError(SIGN_IN_INVALID_MESSAGE);
      return;
    }
    setSubmitting(true);
    try {
      await onLogin({ email, password, rememberDevice });
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : SIGN_IN_FAILED_MESSAGE);
      setPassword("");
    } finally {
      setSubmitting(false);
    }
  }

  return (
    <div className="min-h-screen bg-background text-foreground">
      <AppHeader theme={theme} onToggleTheme={onToggleTheme} />
      <main className="flex min-h-[calc(100vh-3.5rem)] items-center justify-center px-5 py-10">
        <section aria-labelledby="login-title" className="w-full max-w-md">
          <div className="mb-6 flex flex-col items-center gap-3 text-center">
            <div className="flex size-12 items-center justify-center rounded-xl bg-primary text-primary-foreground">
              <LockKeyhole className="size-5" aria-hidden="true" />
            </div>
            <h1 id="login-title" className="text-2xl font-semibold tracking-tight">
              Sign in to this workstation
            </h1>
            <p className="max-w-sm text-sm text-muted-foreground">
              Use your Korvane hotel account. Your password is sent securely and is never stored on
              this computer.
            </p>
          </div>

          <div className="rounded-lg border bg-card p-6 text-card-foreground shadow-xs">
            <form noValidate onSubmit={submit} className="flex flex-col gap-4">
              {shownError && <FormErrorAlert message={shownError} live />}

              <div className="flex flex-col gap-2">
                <label htmlFor="email" className="text-sm font-medium">
                  Work email
                </label>
                <div className="relative">
                  <Mail
                    className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground"
                    aria-hidden="true"
                  />
                  <Input
                    id="email"
                    name="email"
                    type="email"
                    autoComplete="username"
                    autoFocus
                    required
                    placeholder="reception@yourhotel.example"
                    value={email}
                    onChange={(event) => setEmail(event.target.value)}
                    disabled={submitting}
                    className="pl-9"
                  />
                </div>
              </div>

              <div className="flex flex-col gap-2">
                <label htmlFor="password" className="text-sm font-medium">
                  Password
                </label>
                <div className="relative">
                  <LockKeyhole
                    className="pointer-events-none absolute top-1/2 left-3 size-4 -translate-y-1/2 text-muted-foreground"
                    aria-hidden="true"
                  />
                  <Input
                    id="password"
                    name="password"
                    type={passwordVisible ? "text" : "password"}
                    autoComplete="current-password"
                    required
                    minLength={MIN_PASSWORD_LENGTH}
                    placeholder="Enter your password"
                    value={password}
                    onChange={(event) => setPassword(event.target.value)}
                    disabled={submitting}
                    className="pr-11 pl-9"
                  />
                  <Button
                    variant="ghost"
                    size="icon"
                    aria-label={passwordVisible ? "Hide password" : "Show password"}
                    onClick={() => setPasswordVisible((visible) => !visible)}
                    className="absolute top-1/2 right-1 size-8 -translate-y-1/2"
                  >
                    {passwordVisible ? <EyeOff aria-hidden="true" /> : <Eye aria-hidden="true" />}
                  </Button>
                </div>
              </div>

              <div className="flex items-start gap-3">
                <input
                  id="remember-device"
                  name="remember-device"
                  type="checkbox"
                  checked={rememberDevice}
                  onChange={(event) => setRememberDevice(event.target.checked)}
                  disabled={submitting}
                  aria-describedby="remember-device-note"
                  className="mt-0.5 size-4 shrink-0 accent-primary disabled:opacity-50"
                />
                <div className="flex flex-col gap-0.5">
                  <label htmlFor="remember-device" className="text-sm font-medium">
                    Keep me signed in
                  </label>
                  <p id="remember-device-note" className="text-xs text-muted-foreground">
                    Session tokens are protected by this computer’s credential vault.
                  </p>
                </div>
              </div>

              <Button type="submit" disabled={submitting} className="w-full">
                {submitting ? (
                  <>
                    <LoaderCircle
                      className="animate-spin motion-reduce:animate-none"
                      aria-hidden="true"
                    />
                    Signing in…
                  </>
                ) : (
                  "Sign in"
                )}
              </Button>

              {needsFirstSetup && (
                <div className="flex items-start gap-2 border-t pt-4 text-xs text-muted-foreground">
                  <ShieldCheck className="mt-0.5 size-4 shrink-0" aria-hidden="true" />
                  <p>
                    First setup requires an administrator account. Its first sign-in approves and
                    links this workstation to the hotel.
                  </p>
                </div>
              )}
            </form>
          </div>

          <p className="mt-4 text-center text-xs text-muted-foreground">
            Internet is required for first sign-in. Previously verified sessions can reopen offline
            for up to 12 hours.
          </p>
        </section>
      </main>
    </div>
  );
}
