import { RefreshCw, RotateCcw, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { API_BASE_URL } from "../../lib/api-base-url";
import {
  discardDesktopOperation,
  getDesktopOutbox,
  retryDesktopOperation,
  syncDesktopOutbox,
  type OutboxOperation,
} from "../../lib/status-commands";
import { formatOperationType } from "../../lib/status-format";

export const DISCARD_CONFIRMATION =
  "Discard this local change and keep the cloud version? This cannot be undone.";

export interface OutboxPanelProps {
  onChanged: () => void;
  /** Changes other users queued here: they wait for their author's own sign-in. */
  awaitingOtherUsers?: number;
  /**
   * Changes whenever the outbox may have changed outside the panel (a sync run
   * settled rows, a screen queued one): the list is read again.
   */
  revision?: string;
}

/** The line for other users' queued changes, which this user can neither see nor send. */
export function awaitingAuthorText(count: number): string {
  return count === 1
    ? "1 change queued by another user waits for its author to sign in."
    : `${count} changes queued by other users wait for their authors to sign in.`;
}

function ignore(): void {}

export function OutboxPanel({ onChanged, awaitingOtherUsers = 0, revision = "" }: OutboxPanelProps) {
  const [operations, setOperations] = useState<OutboxOperation[]>([]);
  const [busy, setBusy] = useState(false);
  // The outbox commands run off the window's thread and may answer out of
  // order: only the list asked for last is shown, never an older one.
  const latestRead = useRef(0);

  useEffect(() => {
    const ticket = ++latestRead.current;
    // A failed read keeps what is shown; the status strip still shows the counts.
    getDesktopOutbox().then((list) => {
      if (ticket === latestRead.current) setOperations(list);
    }, ignore);
    return () => {
      // eslint-disable-next-line react-hooks/exhaustive-deps -- a ticket counter, not a node: the cleanup reads its value now to tell whether a newer read has started since
      if (ticket === latestRead.current) latestRead.current++;
    };
  }, [revision]);

  async function run(action: () => Promise<OutboxOperation[]>) {
    setBusy(true);
    const ticket = ++latestRead.current;
    try {
      const list = await action();
      if (ticket === latestRead.current) setOperations(list);
      onChanged();
    } catch {
      // The old list stays; the row is still there to try again.
    } finally {
      setBusy(false);
    }
  }

  const retryPending = () => run(() => syncDesktopOutbox(API_BASE_URL));

  const retryMine = (operationId: string) =>
    run(async () => {
      await retryDesktopOperation(operationId);
      // Send the retried change now rather than at the next periodic check.
      return syncDesktopOutbox(API_BASE_URL);
    });

  const keepCloud = (operationId: string) => {
    if (!window.confirm(DISCARD_CONFIRMATION)) return;
    void run(() => discardDesktopOperation(operationId));
  };

  if (operations.length === 0 && awaitingOtherUsers === 0) return null;

  return (
    <section
      aria-labelledby="outbox-title"
      className="rounded-lg border bg-card p-5 text-card-foreground"
    >
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 id="outbox-title" className="text-sm font-semibold">
            Pending and conflicted work
          </h2>
          <p className="text-xs text-muted-foreground">
            Local commands remain here until the cloud accepts them.
          </p>
        </div>
        {operations.length > 0 && (
          <Button variant="outline" size="sm" disabled={busy} onClick={() => void retryPending()}>
            <RefreshCw
              className={busy ? "animate-spin motion-reduce:animate-none" : undefined}
              aria-hidden="true"
            />
            Retry pending
          </Button>
        )}
      </div>
      {awaitingOtherUsers > 0 && (
        <p className="mt-3 text-xs text-muted-foreground">{awaitingAuthorText(awaitingOtherUsers)}</p>
      )}
      <ul className="mt-4 divide-y empty:hidden">
        {operations.map((operation) => (
          <li key={operation.operationId} className="flex flex-wrap items-center gap-3 py-3">
            <div className="min-w-0 flex-1">
              <p className="text-sm font-medium capitalize">
                {formatOperationType(operation.operationType)}
              </p>
              <p className="truncate text-xs text-muted-foreground" title={operation.aggregateId}>
                {operation.aggregateId}
              </p>
            </div>
            <Badge variant={operation.status === "CONFLICT" ? "warning" : "outline"}>
              {formatOperationType(operation.status)}
            </Badge>
            {operation.lastErrorCode !== null && (
              <code className="font-mono text-xs text-destructive">{operation.lastErrorCode}</code>
            )}
            {operation.status === "CONFLICT" && (
              <div className="flex items-center gap-1">
                <Button
                  variant="outline"
                  size="sm"
                  disabled={busy}
                  onClick={() => void retryMine(operation.operationId)}
                >
                  <RotateCcw aria-hidden="true" />
                  Retry mine
                </Button>
                <Button
                  variant="ghost"
                  size="sm"
                  disabled={busy}
                  onClick={() => keepCloud(operation.operationId)}
                >
                  <Trash2 aria-hidden="true" />
                  Keep cloud
                </Button>
              </div>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
