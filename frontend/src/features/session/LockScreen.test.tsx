import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { DesktopAuthError } from "../../lib/desktop-auth-error";
import { deferred } from "../../test/fixtures";
import { LockScreen, type LockScreenProps } from "./LockScreen";

function renderLock(overrides: Partial<LockScreenProps> = {}) {
  const props: LockScreenProps = {
    email: "Ama.Mensah@harbourview.example",
    onUnlock: vi.fn<(password: string) => Promise<void>>().mockResolvedValue(undefined),
    onSignOut: vi.fn(),
    theme: "light",
    onToggleTheme: vi.fn(),
    ...overrides,
  };
  render(<LockScreen {...props} />);
  return { props, user: userEvent.setup({ delay: null }) };
}

const passwordField = () => screen.getByLabelText("Account password");

describe("LockScreen", () => {
  it("shows whose workstation is locked and focuses the password", () => {
    renderLock();
    const section = screen.getByRole("region", { name: "Workstation locked" });
    expect(section).toHaveTextContent("Ama.Mensah@harbourview.example");
    expect(passwordField()).toHaveFocus();
    expect(passwordField()).toHaveAttribute("type", "password");
    expect(passwordField()).toHaveAttribute("autocomplete", "current-password");
    expect(passwordField()).toBeRequired();
    expect(
      screen.getByText("Offline unlock uses a protected Argon2id verifier in this computer’s credential vault."),
    ).toBeInTheDocument();
  });

  it("sends nothing while the field is empty", () => {
    const { props } = renderLock();
    const unlock = screen.getByRole("button", { name: "Unlock" });
    expect(unlock).toBeDisabled();
    fireEvent.submit(unlock.closest("form")!);
    expect(props.onUnlock).not.toHaveBeenCalled();
  });

  it("unlocks with the password exactly as typed, on Enter", async () => {
    const { props, user } = renderLock();
    await user.type(passwordField(), " harbour pass {Enter}");
    expect(props.onUnlock).toHaveBeenCalledExactlyOnceWith(" harbour pass ");
  });

  it.each([
    [
      "a wrong password",
      new DesktopAuthError("DESKTOP_UNLOCK_DENIED", "That password does not unlock this workstation."),
      "That password does not unlock this workstation.",
    ],
    ["a value that is not an error", { code: "X", message: "Not an error object." }, "Unlock failed."],
  ])("shows %s and empties the field", async (_kind, failure, message) => {
    const { user } = renderLock({ onUnlock: vi.fn().mockRejectedValue(failure) });
    await user.type(passwordField(), "harbour-pass{Enter}");

    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(passwordField()).toHaveValue("");
    expect(screen.getByRole("region", { name: "Workstation locked" })).toBeInTheDocument();
  });

  it("is busy while unlocking and clears the old error on a new attempt", async () => {
    const first = deferred<void>();
    const onUnlock = vi.fn(() => first.promise);
    const { user } = renderLock({ onUnlock });
    await user.type(passwordField(), "wrong-pass{Enter}");

    expect(screen.getByRole("button", { name: "Unlocking…" })).toBeDisabled();
    expect(passwordField()).toBeDisabled();

    await act(async () => first.reject(new Error("That password does not unlock this workstation.")));
    expect(screen.getByRole("alert")).toBeInTheDocument();
    expect(passwordField()).toBeEnabled();

    onUnlock.mockReturnValue(new Promise(() => {}));
    await user.type(passwordField(), "harbour-pass{Enter}");
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it("signs out at once, without asking", async () => {
    const confirm = vi.spyOn(window, "confirm");
    const { props, user } = renderLock();
    await user.click(screen.getByRole("button", { name: "Sign out instead" }));
    expect(props.onSignOut).toHaveBeenCalledTimes(1);
    expect(confirm).not.toHaveBeenCalled();
  });
});
