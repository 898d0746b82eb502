import { fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it } from "vitest";
import { health, installFakeBackend, operation, SESSION, STATUS } from "../test/fixtures";
import { DesktopApp } from "./DesktopApp";

// The real session screens and overview against a stand-in backend. The whole
// app renders at each step, so the waits are generous for a busy build machine.
const STEP = { timeout: 5_000 };

const WRONG_PASSWORD = {
  code: "DESKTOP_UNLOCK_DENIED",
  message: "That password does not unlock this workstation.",
};

// Typing key by key is covered by the screens' own tests; here the fields are filled at once.
function fill(label: string, value: string) {
  fireEvent.change(screen.getByLabelText(label), { target: { value } });
}

async function signIn() {
  const user = userEvent.setup({ delay: null });
  await screen.findByLabelText("Work email", undefined, STEP);
  fill("Work email", SESSION.user.email);
  fill("Password", "harbour-pass");
  await user.click(screen.getByRole("button", { name: "Sign in" }));
  return user;
}

describe("session screens in the running app", () => {
  it("signs in, shows the status strip and outbox, locks, unlocks and signs out", async () => {
    const backend = installFakeBackend({
      get_desktop_status: () => ({ ...STATUS, conflicts: 1 }),
      check_cloud_health: () => health("DEGRADED"),
      restore_desktop_session: () => null,
      login_desktop: () => SESSION,
      get_desktop_outbox: () => [operation("op-1", "CONFLICT")],
      unlock_desktop: ({ password }) => (password === "harbour-pass" ? SESSION : Promise.reject(WRONG_PASSWORD)),
      logout_desktop: () => null,
    });
    render(<DesktopApp />);
    const user = await signIn();

    const strip = await screen.findByRole("region", { name: "Workstation status" }, STEP);
    expect(strip).toHaveTextContent("Approved");
    expect(strip).toHaveTextContent(SESSION.user.email);
    expect(strip).toHaveTextContent("1 need review");
    const outbox = screen.getByRole("region", { name: "Pending and conflicted work" });
    expect(within(outbox).getByRole("button", { name: "Keep cloud" })).toBeInTheDocument();
    // The outbox sits above the status strip.
    expect(outbox.compareDocumentPosition(strip) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "Lock" }));
    expect(screen.getByRole("region", { name: "Workstation locked" })).toHaveTextContent(SESSION.user.email);

    fill("Account password", "not-the-one");
    await user.click(screen.getByRole("button", { name: "Unlock" }));
    expect(await screen.findByRole("alert", undefined, STEP)).toHaveTextContent("That password does not unlock this workstation.");
    expect(screen.getByLabelText("Account password")).toHaveValue("");

    fill("Account password", "harbour-pass");
    await user.click(screen.getByRole("button", { name: "Unlock" }));
    expect(await screen.findByRole("region", { name: "Workstation status" }, STEP)).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "Lock" }));
    await user.click(screen.getByRole("button", { name: "Sign out instead" }));
    expect(await screen.findByRole("region", { name: "Sign in to this workstation" }, STEP)).toBeInTheDocument();
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    expect(backend.commandsCalled()).toContain("logout_desktop");
  }, 30_000);

  it("opens sign-in with the restore failure's message before anything is typed", async () => {
    installFakeBackend({
      restore_desktop_session: () =>
        Promise.reject({
          code: "DESKTOP_ONLINE_VERIFICATION_REQUIRED",
          message: "Connect to the internet to verify this workstation session.",
        }),
    });
    render(<DesktopApp />);
    expect(await screen.findByRole("alert", undefined, STEP)).toHaveTextContent(
      "Connect to the internet to verify this workstation session.",
    );
  });

  it.each([
    ["an e-mail not in e-mail form", { ...SESSION, user: { ...SESSION.user, email: "ama@harbourview" } }],
    ["an empty time zone", { ...SESSION, property: { ...SESSION.property, timezone: "" } }],
  ])("refuses a signed-in session with %s, even though the backend succeeded", async (_what, reply) => {
    installFakeBackend({ restore_desktop_session: () => null, login_desktop: () => reply });
    render(<DesktopApp />);
    await signIn();
    expect(await screen.findByRole("alert", undefined, STEP)).toHaveTextContent(
      "The desktop authentication request could not be completed.",
    );
    expect(screen.getByLabelText("Password")).toHaveValue("");
    expect(screen.getByLabelText("Work email")).toHaveValue(SESSION.user.email);
  });
});
