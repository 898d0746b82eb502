import { render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { WorkspaceShell } from "../../app/WorkspaceShell";
import type { DesktopSession } from "../../lib/session-commands";
import { SESSION } from "../../test/fixtures";

function renderShell(session: DesktopSession) {
  render(
    <WorkspaceShell
      session={session}
      status={null}
      health={null}
      checkingCloud={false}
      loggingOut={false}
      onCheckCloud={vi.fn()}
      onLogout={vi.fn()}
      onLock={vi.fn()}
      onStatusRefresh={vi.fn()}
      theme="light"
      onToggleTheme={vi.fn()}
    />,
  );
}

describe("workspace registration of the owner-house and messages screens", () => {
  it("offers both to a user with their view permissions", () => {
    renderShell({ ...SESSION, permissions: ["finance.view", "communications.view"] });
    expect(screen.getByRole("button", { name: "Owner/MD" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Messages" })).toBeInTheDocument();
  });

  it("offers neither without them", () => {
    renderShell({ ...SESSION, permissions: ["finance.reverse", "communications.send"] });
    expect(screen.queryByRole("button", { name: "Owner/MD" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Messages" })).toBeNull();
  });
});
