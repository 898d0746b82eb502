import type { ComponentProps } from "react";
import { mergeClassNames } from "../../lib/merge-class-names";

export type BadgeVariant = "default" | "success" | "warning" | "destructive" | "outline";

const BASE_CLASSES =
  "inline-flex h-6 w-fit shrink-0 items-center justify-center gap-1.5 rounded-full border px-2.5 text-xs font-medium whitespace-nowrap";

const VARIANT_CLASSES: Record<BadgeVariant, string> = {
  default: "border-primary/10 bg-primary/8 text-primary dark:text-foreground",
  success: "border-success/15 bg-success/10 text-success",
  warning: "border-warning/20 bg-warning/10 text-warning",
  destructive: "border-destructive/15 bg-destructive/10 text-destructive",
  outline: "border-border bg-background text-muted-foreground",
};

export interface BadgeProps extends ComponentProps<"span"> {
  variant?: BadgeVariant;
}

export function Badge({ variant = "default", className, ...props }: BadgeProps) {
  return (
    <span
      data-slot="badge"
      data-variant={variant}
      className={mergeClassNames(BASE_CLASSES, VARIANT_CLASSES[variant], className)}
      {...props}
    />
  );
}
