import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { Badge } from "./Badge";
import { Button } from "./Button";
import { Input } from "./Input";
import { ThemeToggle } from "./ThemeToggle";

describe("Button", () => {
  it("does not submit a form unless asked to", () => {
    const onSubmit = vi.fn((event: { preventDefault(): void }) => event.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <Button>Plain</Button>
        <Button type="submit">Send</Button>
      </form>,
    );

    fireEvent.click(screen.getByRole("button", { name: "Plain" }));
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "Send" }));
    expect(onSubmit).toHaveBeenCalledTimes(1);
  });

  it("ignores clicks while disabled and marks itself", () => {
    const onClick = vi.fn();
    render(
      <Button disabled onClick={onClick}>
        Busy
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Busy" });
    fireEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button).toHaveAttribute("data-disabled");
    expect(button).toHaveAttribute("data-slot", "button");
  });

  it.each([
    ["padding", "px-8", "px-3"],
    ["background", "bg-success", "bg-primary"],
  ])("lets a caller's %s class replace the default", (_kind, callerClass, defaultClass) => {
    render(<Button className={callerClass}>Styled</Button>);
    const button = screen.getByRole("button", { name: "Styled" });
    expect(button).toHaveClass(callerClass);
    expect(button).not.toHaveClass(defaultClass);
  });
});

describe("Badge and Input", () => {
  it("carries its slot and variant and lets the caller's colour win", () => {
    render(
      <Badge variant="warning" className="text-destructive">
        Queued
      </Badge>,
    );
    const badge = screen.getByText("Queued");
    expect(badge).toHaveAttribute("data-slot", "badge");
    expect(badge).toHaveAttribute("data-variant", "warning");
    expect(badge).toHaveClass("text-destructive");
    expect(badge).not.toHaveClass("text-warning");
  });

  it("renders an input of the given type whose padding the caller can replace", () => {
    render(<Input type="password" aria-label="Password" className="px-1" />);
    const input = screen.getByLabelText("Password");
    expect(input).toHaveAttribute("type", "password");
    expect(input).toHaveAttribute("data-slot", "input");
    expect(input).toHaveClass("px-1");
    expect(input).not.toHaveClass("px-3");
  });
});

describe("ThemeToggle", () => {
  it.each([
    ["light", "Use dark theme"],
    ["dark", "Use light theme"],
  ] as const)("offers the other theme while %s", (theme, label) => {
    const onToggle = vi.fn();
    render(<ThemeToggle theme={theme} onToggle={onToggle} />);
    const button = screen.getByRole("button", { name: label });
    expect(button).toHaveAttribute("title", label);
    fireEvent.click(button);
    expect(onToggle).toHaveBeenCalledTimes(1);
  });
});
