import type { ReactNode } from "react";
import { mergeClassNames } from "../../lib/merge-class-names";

/** The look of selects, text areas and plain fields next to the shared Input. */
export const FIELD_CLASS =
  "h-10 w-full min-w-0 rounded-md border border-input bg-background px-3 text-sm outline-none transition-[border-color,box-shadow] " +
  "focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/20 " +
  "disabled:cursor-not-allowed disabled:opacity-50";

/** FIELD_CLASS for a multi-line field. */
export const TEXTAREA_CLASS = mergeClassNames(FIELD_CLASS, "h-auto min-h-16 py-2");

export interface FieldProps {
  label: string;
  children: ReactNode;
  className?: string;
  hint?: ReactNode;
}

/** A caption above its control; the label wraps the control so it names it. */
export function Field({ label, children, className, hint }: FieldProps) {
  return (
    <label className={mergeClassNames("flex min-w-0 flex-col gap-1.5 text-sm", className)}>
      <span className="font-medium">{label}</span>
      {children}
      {hint}
    </label>
  );
}
