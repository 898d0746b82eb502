import type { LucideIcon } from "lucide-react";
import { createContext, useContext, type FormEvent, type ReactNode } from "react";
import { Button } from "../../components/ui/Button";
import { formIsValid } from "../../components/ui/form-validity";
import type { FrontDeskActionInput, FrontDeskDetail } from "../operations/operations-schemas";
import { deskPaymentMethods } from "./desk-form";

/** Runs an action through the host; resolves true once the cloud has accepted it. */
export type FolioActionRunner = (action: FrontDeskActionInput, notice: string) => Promise<boolean>;

interface FolioFormProps {
  title: string;
  icon: LucideIcon;
  buttonText: string;
  saving: boolean;
  onSubmit: (form: FormData) => void;
  children: ReactNode;
  disabled?: boolean;
}

/**
 * Set while the outcome of an action the cloud did not confirm is still
 * unknown (the folio could not be read again): no form may be sent until the
 * folio shows whether the first attempt was posted.
 */
export const FolioLockContext = createContext(false);

/** The common frame: the page's own constraint checks run before the handler. */
export function FolioForm({ title, icon: Icon, buttonText, saving, onSubmit, children, disabled = false }: FolioFormProps) {
  const locked = useContext(FolioLockContext);
  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    if (saving || locked || disabled) return;
    if (!formIsValid(event.currentTarget)) return;
    onSubmit(new FormData(event.currentTarget));
  }
  return (
    <form aria-label={title} noValidate onSubmit={submit} className="flex flex-col gap-3 rounded-lg border p-4">
      <h3 className="flex items-center gap-2 text-sm font-semibold">
        <Icon className="size-4 text-muted-foreground" aria-hidden="true" />
        {title}
      </h3>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">{children}</div>
      <Button type="submit" className="w-full" disabled={saving || disabled || locked}>
        {saving ? "Confirming…" : buttonText}
      </Button>
    </form>
  );
}

export const rawText = (form: FormData, name: string) => String(form.get(name) ?? "");

export function offeredPaymentMethods(detail: FrontDeskDetail) {
  return deskPaymentMethods(detail.paymentMethods);
}

export const positiveOrZero = (value: number) => (Number.isFinite(value) && value > 0 ? value : 0);

// What the payment, charge and check-out forms work on.
export type StayFormProps = {
  detail: FrontDeskDetail;
  stayId: string;
  currency: string;
  onAction: FolioActionRunner;
  saving: boolean;
};
