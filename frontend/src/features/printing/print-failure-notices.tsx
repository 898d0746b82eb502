import { X } from "lucide-react";
import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from "react";
import { Button } from "../../components/ui/Button";

/** A print that failed after its screen was left. */
interface PrintFailureNotice {
  id: number;
  /** What was printed, as its screen names it: "Restaurant receipt". */
  document: string;
  reason: string;
}

interface PrintFailureNoticeState {
  notices: readonly PrintFailureNotice[];
  report: (document: string, reason: string) => void;
  dismiss: (id: number) => void;
}

const PrintFailureNoticeContext = createContext<PrintFailureNoticeState | null>(null);

/**
 * Keeps print failures that come back after their screen was left (a hung
 * print server gives up seconds later), until the user dismisses them.
 */
export function PrintFailureNoticeProvider({ children }: { children: ReactNode }) {
  const [notices, setNotices] = useState<readonly PrintFailureNotice[]>([]);
  const nextId = useRef(1);
  const report = useCallback((document: string, reason: string) => {
    const id = nextId.current;
    nextId.current += 1;
    setNotices((current) => [...current, { id, document, reason }]);
  }, []);
  const dismiss = useCallback((id: number) => setNotices((current) => current.filter((notice) => notice.id !== id)), []);
  const state = useMemo(() => ({ notices, report, dismiss }), [notices, report, dismiss]);
  return <PrintFailureNoticeContext.Provider value={state}>{children}</PrintFailureNoticeContext.Provider>;
}

/** Reports a print failure to the workspace; null without a provider. */
export function usePrintFailureReport(): ((document: string, reason: string) => void) | null {
  return useContext(PrintFailureNoticeContext)?.report ?? null;
}

/** The workspace's line of print failures its screens could no longer show. */
export function PrintFailureNotices() {
  const state = useContext(PrintFailureNoticeContext);
  if (state === null || state.notices.length === 0) return null;
  return (
    <div className="mb-4 grid gap-2">
      {state.notices.map((notice) => (
        <div
          key={notice.id}
          role="alert"
          className="flex items-center justify-between gap-3 rounded-md border border-destructive/30 bg-destructive/10 p-3 text-sm text-destructive"
        >
          <p>
            <span className="font-semibold">{notice.document} not printed.</span> {notice.reason}
          </p>
          <Button variant="ghost" size="icon" aria-label="Dismiss print failure" onClick={() => state.dismiss(notice.id)}>
            <X aria-hidden="true" />
          </Button>
        </div>
      ))}
    </div>
  );
}
