import { RotateCcw, TriangleAlert } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";
import { Button } from "../components/ui/Button";

export interface ScreenErrorBoundaryProps {
  name: string;
  children?: ReactNode;
}

interface ScreenErrorBoundaryState {
  error: unknown;
  hasError: boolean;
}

function errorMessage(error: unknown): string {
  const message = error instanceof Error ? error.message : "";
  return message === "" ? "Unknown renderer error" : message;
}

/** Keeps one failing screen from taking the rest of the desktop down with it. */
export class ScreenErrorBoundary extends Component<ScreenErrorBoundaryProps, ScreenErrorBoundaryState> {
  state: ScreenErrorBoundaryState = { error: null, hasError: false };

  static getDerivedStateFromError(error: unknown): ScreenErrorBoundaryState {
    return { error, hasError: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(`Desktop screen failure: ${this.props.name}`, error, info.componentStack);
  }

  componentDidUpdate(previous: ScreenErrorBoundaryProps): void {
    if (this.state.hasError && previous.name !== this.props.name) {
      this.setState({ error: null, hasError: false });
    }
  }

  private readonly retry = (): void => {
    this.setState({ error: null, hasError: false });
  };

  render(): ReactNode {
    if (!this.state.hasError) return this.props.children;
    return (
      <div className="flex min-h-96 items-center justify-center rounded-lg border border-destructive/20 bg-card p-6 text-card-foreground">
        <div className="flex max-w-md flex-col items-center gap-3 text-center">
          <div className="flex size-10 items-center justify-center rounded-full bg-destructive/10 text-destructive">
            <TriangleAlert className="size-5" aria-hidden="true" />
          </div>
          <h2 className="text-lg font-semibold">{this.props.name} could not be displayed</h2>
          <p className="text-sm text-muted-foreground">
            The rest of the desktop app is still safe. Retry this screen; if it fails again, the
            message below identifies the incompatible data.
          </p>
          <pre className="w-full overflow-x-auto rounded-md bg-destructive/10 p-3 text-left font-mono text-xs whitespace-pre-wrap text-destructive">
            {errorMessage(this.state.error)}
          </pre>
          <Button variant="outline" onClick={this.retry}>
            <RotateCcw aria-hidden="true" />
            Retry screen
          </Button>
        </div>
      </div>
    );
  }
}
