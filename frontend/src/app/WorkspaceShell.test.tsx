import { fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import type { DesktopSession } from "../lib/session-commands";
import { SESSION } from "../test/fixtures";
import type { WorkspaceScreenRegistry } from "./workspace-screens";
import { WorkspaceShell, type WorkspaceShellProps } from "./WorkspaceShell";

function Counter({ label }: { label: string }) {
  const [count, setCount] = useState(0);
  return (
    <button type="button" onClick={() => setCount((n) => n + 1)}>
      {label} clicks {count}
    </button>
  );
}

function Broken(): never {
  throw new Error("front desk rooms are incompatible");
}

const TEST_SCREENS: WorkspaceScreenRegistry = {
  OVERVIEW: ({ onNavigate }) => (
    <button type="button" onClick={() => onNavigate("BAR")}>
      Go to bar
    </button>
  ),
  RESTAURANT: ({ screen: key }) => <Counter label={key} />,
  BAR: ({ screen: key }) => <Counter label={key} />,
  FRONT_DESK: () => <Broken />,
};

function renderShell(overrides: Partial<WorkspaceShellProps> = {}, session: DesktopSession = SESSION) {
  const props: WorkspaceShellProps = {
    session,
    status: null,
    health: null,
    checkingCloud: false,
    loggingOut: false,
    onCheckCloud: vi.fn(),
    onLogout: vi.fn(),
    onLock: vi.fn(),
    onStatusRefresh: vi.fn(),
    theme: "light",
    onToggleTheme: vi.fn(),
    ...overrides,
  };
  render(<WorkspaceShell {...props} />);
  return props;
}

function navButtons(): string[] {
  const nav = screen.getByRole("navigation", { name: "Desktop operations" });
  return within(nav)
    .getAllByRole("button")
    .map((button) => button.textContent ?? "");
}

const POS_USER: DesktopSession = {
  ...SESSION,
  roles: ["CASHIER"],
  permissions: ["pos.view", "rooms.view", "inventory.view"],
};

describe("WorkspaceShell", () => {
  it("shows a calm panel when this build carries no screen for the user", () => {
    renderShell({ screens: {} });
    expect(screen.queryByRole("navigation")).not.toBeInTheDocument();
    expect(screen.getByText("No work screens are available on this workstation yet.")).toBeInTheDocument();
    expect(document.getElementById("main-content")).not.toBeNull();
  });

  it("lists only screens that are both allowed and built, in navigation order", () => {
    // INVENTORY is allowed but not built; KITCHEN is built-less and not allowed for a cashier.
    renderShell({ screens: TEST_SCREENS }, POS_USER);
    expect(navButtons()).toEqual(["Overview", "Restaurant", "Front desk", "Bar"]);
  });

  it("hides point-of-sale screens from a stakeholder whatever the permissions", () => {
    renderShell({ screens: TEST_SCREENS }, { ...POS_USER, roles: ["STAKEHOLDER"] });
    expect(navButtons()).toEqual(["Overview", "Front desk"]);
  });

  it("mounts each selected screen afresh", () => {
    renderShell({ screens: TEST_SCREENS }, POS_USER);
    fireEvent.click(screen.getByRole("button", { name: "Restaurant" }));
    fireEvent.click(screen.getByRole("button", { name: "RESTAURANT clicks 0" }));
    expect(screen.getByRole("button", { name: "RESTAURANT clicks 1" })).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Bar" }));
    expect(screen.getByRole("button", { name: "BAR clicks 0" })).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "Restaurant" }));
    expect(screen.getByRole("button", { name: "RESTAURANT clicks 0" })).toBeInTheDocument();
  });

  it("lets the overview navigate", () => {
    renderShell({ screens: TEST_SCREENS }, POS_USER);
    fireEvent.click(screen.getByRole("button", { name: "Go to bar" }));
    expect(screen.getByRole("button", { name: "BAR clicks 0" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Bar" })).toHaveAttribute("aria-current", "page");
  });

  it("contains a failing screen and clears the failure on another selection", () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    renderShell({ screens: TEST_SCREENS }, POS_USER);

    fireEvent.click(screen.getByRole("button", { name: "Front desk" }));
    expect(screen.getByText("front desk could not be displayed")).toBeInTheDocument();
    expect(consoleError).toHaveBeenCalledWith(
      "Desktop screen failure: front desk",
      expect.any(Error),
      expect.anything(),
    );

    fireEvent.click(screen.getByRole("button", { name: "Overview" }));
    expect(screen.queryByText("front desk could not be displayed")).not.toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Go to bar" })).toBeInTheDocument();
  });

  it("offers Lock and Sign out", () => {
    const props = renderShell();
    fireEvent.click(screen.getByRole("button", { name: "Lock" }));
    expect(props.onLock).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByRole("button", { name: "Sign out" }));
    expect(props.onLogout).toHaveBeenCalledTimes(1);
  });

  it("reads Signing out… and cannot be pressed while signing out", () => {
    const props = renderShell({ loggingOut: true });
    const button = screen.getByRole("button", { name: "Signing out…" });
    expect(button).toBeDisabled();
    fireEvent.click(button);
    expect(props.onLogout).not.toHaveBeenCalled();
  });
});
