import type { ReactNode } from "react";
import { Button } from "./Button";

export interface DialogFormFootProps {
  /** What the cloud or the checks refused, shown as an alert above the buttons. */
  error: string | null;
  onCancel: () => void;
  saving: boolean;
  /** Whether the submit button is held back for a reason besides saving. */
  blocked: boolean;
  submitText: string;
  /** What the submit button reads while the form is saving. */
  savingText: string;
  /** Notes shown between the alert and the buttons. */
  children?: ReactNode;
}

/** The error alert, when there is one, and a dialog form's Cancel and submit buttons. */
export function DialogFormFoot({ error, onCancel, saving, blocked, submitText, savingText, children }: DialogFormFootProps) {
  return (
    <>
      {error !== null && (
        <p role="alert" className="text-sm text-destructive">
          {error}
        </p>
      )}
      {children}
      <div className="flex justify-end gap-2">
        <Button variant="outline" onClick={onCancel}>
          Cancel
        </Button>
        <Button type="submit" disabled={saving || blocked}>
          {saving ? savingText : submitText}
        </Button>
      </div>
    </>
  );
}
