import type { ComponentProps } from "react";
import { FIELD_CLASS } from "./field";

/** One choice: the value the form sends and the text the user reads. */
export type SelectOption = readonly [value: string, label: string];

export interface OptionSelectProps extends Omit<ComponentProps<"select">, "children"> {
  options: readonly SelectOption[];
  /** The text of a first, empty choice, for a select that may be left unchosen. */
  placeholder?: string;
}

/** A field-styled select over value and label pairs, in their order. */
export function OptionSelect({ options, placeholder, className = FIELD_CLASS, ...props }: OptionSelectProps) {
  return (
    <select className={className} {...props}>
      {placeholder !== undefined && <option value="">{placeholder}</option>}
      {options.map(([value, label]) => (
        <option key={value} value={value}>
          {label}
        </option>
      ))}
    </select>
  );
}
