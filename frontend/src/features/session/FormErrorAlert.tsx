import { TriangleAlert } from "lucide-react";

// The error line above a session form's fields.
export function FormErrorAlert({ message, live = false }: { message: string; live?: boolean }) {
  return (
    <div
      role="alert"
      aria-live={live ? "polite" : undefined}
      className="flex items-start gap-2 rounded-md border border-destructive/20 bg-destructive/10 p-3 text-sm text-destructive"
    >
      <TriangleAlert className="mt-0.5 size-4 shrink-0" aria-hidden="true" />
      <p>{message}</p>
    </div>
  );
}
