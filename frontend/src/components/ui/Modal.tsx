import { X } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { Button } from "./Button";

export interface ModalProps {
  title: string;
  onClose: () => void;
  children: ReactNode;
}

/**
 * A full-window dialog. The backdrop and Escape deliberately do not close it:
 * a clerk half-way through a form must not lose it to a stray click or key.
 */
export function Modal({ title, onClose, children }: ModalProps) {
  const dialogRef = useRef<HTMLElement>(null);
  const blurred = useBlurAfterFirstFrame();

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    dialogRef.current?.focus();
    return () => previous?.focus();
  }, []);

  // Tab and Shift+Tab stay inside the dialog, as the page behind is inert to the user.
  function keepFocusInside(event: KeyboardEvent<HTMLElement>) {
    if (event.key !== "Tab" || dialogRef.current === null) return;
    const focusable = Array.from(
      dialogRef.current.querySelectorAll<HTMLElement>(
        'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [href], [tabindex]:not([tabindex="-1"])',
      ),
    );
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    if (first === undefined || last === undefined) return;
    const active = document.activeElement;
    if (event.shiftKey && (active === first || active === dialogRef.current)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && active === last) {
      event.preventDefault();
      first.focus();
    }
  }

  return (
    <div role="presentation" className="fixed inset-0 z-50 flex items-center justify-center p-4">
      <div aria-hidden="true" className={`absolute inset-0 bg-black/50 ${blurred ? "backdrop-blur-sm" : ""}`} />
      <section
        ref={dialogRef}
        role="dialog"
        aria-modal="true"
        aria-label={title}
        tabIndex={-1}
        onKeyDown={keepFocusInside}
        className="relative max-h-[88vh] w-full max-w-3xl transform-gpu overflow-y-auto rounded-lg border bg-card text-card-foreground shadow-xl outline-none"
      >
        <header className="sticky top-0 z-10 flex items-center justify-between gap-3 border-b bg-card px-5 py-3">
          <h2 className="text-base font-semibold">{title}</h2>
          <Button variant="ghost" size="icon" aria-label="Close" onClick={onClose}>
            <X aria-hidden="true" />
          </Button>
        </header>
        <div className="p-5">{children}</div>
      </section>
    </div>
  );
}

/**
 * Blurring the page behind is the costliest drawing on screen without a
 * graphics card (a fifth of a second per frame that redraws it). The dialog
 * shows first on the plain dark backdrop and the blur follows a frame later;
 * the backdrop is a layer of its own, apart from the dialog, so what changes
 * inside the dialog does not draw the blur again.
 */
function useBlurAfterFirstFrame(): boolean {
  const [blurred, setBlurred] = useState(false);
  useEffect(() => {
    let frame = requestAnimationFrame(() => {
      frame = requestAnimationFrame(() => setBlurred(true));
    });
    return () => cancelAnimationFrame(frame);
  }, []);
  return blurred;
}
