import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import type { DesktopStatus } from "../../lib/status-commands";
import { deferred, STATUS } from "../../test/fixtures";
import { SignInScreen, type SignInScreenProps, type SignInValues } from "./SignInScreen";

const FIRST_SETUP =
  "First setup requires an administrator account. Its first sign-in approves and links this workstation to the hotel.";

function renderSignIn(overrides: Partial<SignInScreenProps> = {}) {
  const props: SignInScreenProps = {
    deviceStatus: STATUS,
    initialError: null,
    onLogin: vi.fn<(values: SignInValues) => Promise<void>>().mockResolvedValue(undefined),
    theme: "light",
    onToggleTheme: vi.fn(),
    ...overrides,
  };
  const view = render(<SignInScreen {...props} />);
  return { props, view, user: userEvent.setup({ delay: null }) };
}

const emailField = () => screen.getByLabelText("Work email");
const passwordField = () => screen.getByLabelText("Password");
const rememberBox = () => screen.getByRole("checkbox", { name: "Keep me signed in" });

describe("SignInScreen", () => {
  it("lays out the form with its fixed texts and focuses the e-mail field", () => {
    renderSignIn();
    expect(screen.getByRole("region", { name: "Sign in to this workstation" })).toBeInTheDocument();
    expect(
      screen.getByText(
        "Use your Korvane hotel account. Your password is sent securely and is never stored on this computer.",
      ),
    ).toBeInTheDocument();
    expect(emailField()).toHaveFocus();
    expect(emailField()).toHaveAttribute("type", "email");
    expect(emailField()).toHaveAttribute("autocomplete", "username");
    expect(passwordField()).toHaveAttribute("autocomplete", "current-password");
    expect(passwordField()).toHaveAttribute("placeholder", "Enter your password");
    expect(passwordField()).toHaveAttribute("minlength", "8");
    expect(rememberBox()).toBeChecked();
    expect(screen.getByText("Session tokens are protected by this computer’s credential vault.")).toBeInTheDocument();
    expect(
      screen.getByText(
        "Internet is required for first sign-in. Previously verified sessions can reopen offline for up to 12 hours.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Sign in" }).closest("form")).toHaveAttribute("novalidate");
  });

  it.each([
    ["an e-mail without an at-sign", "ama.harbourview.example", "harbour-pass"],
    ["a password of 7 characters", "ama@harbourview.example", "1234567"],
    ["four two-byte characters (8 bytes, 4 characters)", "ama@harbourview.example", "éééé"],
    ["an empty form", "", ""],
  ])("refuses %s without calling the backend", async (_why, email, password) => {
    const { props, user } = renderSignIn();
    if (email) await user.type(emailField(), email);
    if (password) await user.type(passwordField(), password);
    await user.click(screen.getByRole("button", { name: "Sign in" }));

    expect(screen.getByRole("alert")).toHaveTextContent("Enter a valid work email and password.");
    expect(props.onLogin).not.toHaveBeenCalled();
  });

  it("sends the e-mail as typed, an 8-character password and the checkbox on Enter", async () => {
    const { props, user } = renderSignIn();
    // Case is left for the backend to fold.
    await user.type(emailField(), "Ama@HarbourView.example");
    await user.click(rememberBox());
    await user.type(passwordField(), "12345678{Enter}");

    expect(props.onLogin).toHaveBeenCalledExactlyOnceWith({
      email: "Ama@HarbourView.example",
      password: "12345678",
      rememberDevice: false,
    });
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it.each([
    [
      "a backend error",
      new DesktopAuthError("DESKTOP_LOGIN_FAILED", "The e-mail or password is not correct."),
      "The e-mail or password is not correct.",
    ],
    ["a plain error", new Error("network down"), "network down"],
    ["a value that is not an error", "refused", "Sign-in could not be completed."],
    ["a command error record", { code: "X", message: "Not an error object." }, "Sign-in could not be completed."],
  ])("shows %s and empties only the password", async (_kind, failure, message) => {
    const { user } = renderSignIn({ onLogin: vi.fn().mockRejectedValue(failure) });
    await user.type(emailField(), "ama@harbourview.example");
    await user.click(rememberBox());
    await user.type(passwordField(), "harbour-pass{Enter}");

    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(passwordField()).toHaveValue("");
    expect(emailField()).toHaveValue("ama@harbourview.example");
    expect(rememberBox()).not.toBeChecked();
    expect(screen.getByRole("button", { name: "Sign in" })).toBeEnabled();
  });

  it("disables the fields, checkbox and button while signing in, but not the visibility toggle", async () => {
    const call = deferred<void>();
    const { user } = renderSignIn({ onLogin: () => call.promise });
    await user.type(emailField(), "ama@harbourview.example");
    await user.type(passwordField(), "harbour-pass{Enter}");

    const submit = screen.getByRole("button", { name: "Signing in…" });
    for (const control of [emailField(), passwordField(), rememberBox(), submit]) {
      expect(control).toBeDisabled();
    }
    await user.click(screen.getByRole("button", { name: "Show password" }));
    expect(passwordField()).toHaveAttribute("type", "text");

    await act(async () => call.reject(new Error("Try again.")));
    expect(screen.getByRole("button", { name: "Sign in" })).toBeEnabled();
    expect(emailField()).toBeEnabled();
  });

  it("toggles the password's visibility", async () => {
    const { user } = renderSignIn();
    expect(passwordField()).toHaveAttribute("type", "password");
    await user.click(screen.getByRole("button", { name: "Show password" }));
    expect(passwordField()).toHaveAttribute("type", "text");
    await user.click(screen.getByRole("button", { name: "Hide password" }));
    expect(passwordField()).toHaveAttribute("type", "password");
  });

  it("shows the start-up error before anything is typed, and its own error in its place", async () => {
    const { user } = renderSignIn({
      initialError: "Connect to the internet to verify this workstation session.",
    });
    const alert = screen.getByRole("alert");
    expect(alert).toHaveTextContent("Connect to the internet to verify this workstation session.");
    expect(alert).toHaveAttribute("aria-live", "polite");

    await user.click(screen.getByRole("button", { name: "Sign in" }));
    expect(screen.getByRole("alert")).toHaveTextContent("Enter a valid work email and password.");
  });

  it.each([
    ["the status is unknown", null, true],
    ["the workstation is not linked", { ...STATUS, propertyId: null }, true],
    ["the workstation is linked", STATUS, false],
  ] as Array<[string, DesktopStatus | null, boolean]>)(
    "shows the first-setup note only when %s",
    (_when, deviceStatus, shown) => {
      renderSignIn({ deviceStatus });
      expect(screen.queryByText(FIRST_SETUP) !== null).toBe(shown);
    },
  );
});
