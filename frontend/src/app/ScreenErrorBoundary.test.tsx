import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ScreenErrorBoundary } from "./ScreenErrorBoundary";

let shouldThrow = true;

function Fragile({ message }: { message: string }) {
  if (shouldThrow) throw new Error(message);
  return <p>Screen content</p>;
}

function silenceConsole() {
  return vi.spyOn(console, "error").mockImplementation(() => {});
}

describe("ScreenErrorBoundary", () => {
  it("shows the fallback with the screen name and error, and reports it to the console", () => {
    shouldThrow = true;
    const consoleError = silenceConsole();

    render(
      <div>
        <nav>Navigation stays</nav>
        <ScreenErrorBoundary name="front desk">
          <Fragile message="rooms.0.number: Invalid input" />
        </ScreenErrorBoundary>
      </div>,
    );

    expect(screen.getByRole("heading", { name: "front desk could not be displayed" })).toBeInTheDocument();
    expect(
      screen.getByText(
        "The rest of the desktop app is still safe. Retry this screen; if it fails again, the message below identifies the incompatible data.",
      ),
    ).toBeInTheDocument();
    expect(screen.getByText("rooms.0.number: Invalid input")).toBeInTheDocument();
    expect(screen.getByText("Navigation stays")).toBeInTheDocument();

    const report = consoleError.mock.calls.find((call) => call[0] === "Desktop screen failure: front desk");
    expect(report).toBeDefined();
    expect(report?.[1]).toBeInstanceOf(Error);
    expect(report?.[2]).toEqual(expect.stringContaining("Fragile"));
  });

  it("shows a stand-in text for an error without a message", () => {
    shouldThrow = true;
    silenceConsole();
    render(
      <ScreenErrorBoundary name="kitchen">
        <Fragile message="" />
      </ScreenErrorBoundary>,
    );
    expect(screen.getByText("Unknown renderer error")).toBeInTheDocument();
  });

  it("renders the screen again on Retry screen", () => {
    shouldThrow = true;
    silenceConsole();
    render(
      <ScreenErrorBoundary name="inventory">
        <Fragile message="bad data" />
      </ScreenErrorBoundary>,
    );

    shouldThrow = false;
    fireEvent.click(screen.getByRole("button", { name: "Retry screen" }));
    expect(screen.getByText("Screen content")).toBeInTheDocument();
  });

  it("forgets the error when the name changes", () => {
    shouldThrow = true;
    silenceConsole();
    const { rerender } = render(
      <ScreenErrorBoundary name="assets">
        <Fragile message="bad data" />
      </ScreenErrorBoundary>,
    );
    expect(screen.getByText("assets could not be displayed")).toBeInTheDocument();

    shouldThrow = false;
    rerender(
      <ScreenErrorBoundary name="attendance">
        <Fragile message="bad data" />
      </ScreenErrorBoundary>,
    );
    expect(screen.getByText("Screen content")).toBeInTheDocument();
  });
});
