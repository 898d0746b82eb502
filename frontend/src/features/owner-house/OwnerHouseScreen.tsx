import { HandCoins, LoaderCircle, RefreshCw, RotateCcw } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import {
  loadOwnerHouse,
  reverseOwnerHouse,
  settleOwnerHouse,
  type OwnerHouseReport,
  type OwnerHouseSettlement,
  type OwnerHouseTransaction,
} from "./owner-house-commands";
import {
  actionErrorText,
  currentUtcMonth,
  formatMoney,
  ownerHouseErrorText,
  reversalCertainlyRefused,
  spaced,
} from "./owner-house-format";
import { SettlementForm } from "./SettlementForm";
import { SummaryTile } from "./SummaryTile";

export interface OwnerHouseScreenProps {
  canManage: boolean;
  canReverse: boolean;
  currentUserId: string;
}

const MINIMUM_REASON_LENGTH = 4;

export function OwnerHouseScreen({ canManage, canReverse, currentUserId }: OwnerHouseScreenProps) {
  const [month, setMonth] = useState(currentUtcMonth);
  const [report, setReport] = useState<OwnerHouseReport | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [notice, setNotice] = useState<string | null>(null);
  const [formOpen, setFormOpen] = useState(false);
  const [editorId, setEditorId] = useState<string | null>(null);
  const [reason, setReason] = useState("");
  const [reversing, setReversing] = useState(false);
  // The month on screen and whether the screen is still open, read when an
  // answer lands: a statement for another month, or for a closed screen, is dropped.
  const selectedMonth = useRef(month);
  const open = useRef(true);
  // Only the newest load lands: one started before a settlement or a
  // reversal must not overwrite the reload that follows it.
  const loadTicket = useRef(0);

  /** Loads a month's statement; resolves with it when it landed on screen, else null. */
  function load(forMonth: string, keepError = false): Promise<OwnerHouseReport | null> {
    const ticket = ++loadTicket.current;
    const current = () => open.current && selectedMonth.current === forMonth && ticket === loadTicket.current;
    setLoading(true);
    if (!keepError) setError(null);
    return loadOwnerHouse(forMonth).then(
      (answer) => {
        if (!current()) return null;
        setReport(answer);
        setLoading(false);
        return answer;
      },
      (failure: unknown) => {
        if (!current()) return null;
        if (!keepError) setError(ownerHouseErrorText(failure));
        setLoading(false);
        return null;
      },
    );
  }

  useEffect(() => {
    open.current = true;
    void load(month);
    return () => {
      open.current = false;
    };
    // Runs again only when the month changes; load reads the rest itself.
  }, [month]);

  function changeMonth(next: string) {
    selectedMonth.current = next;
    setMonth(next);
  }

  async function reverse(transaction: OwnerHouseTransaction) {
    if (reversing) return;
    setReversing(true);
    setError(null);
    try {
      await reverseOwnerHouse(transaction.id, reason);
      if (!open.current) return;
      setEditorId(null);
      setReason("");
      setNotice("The transaction was reversed with its linked accounting trail.");
      void load(selectedMonth.current);
    } catch (failure) {
      if (!open.current) return;
      setError(actionErrorText(failure));
      if (reversalCertainlyRefused(failure)) return;
      // The reversal may have reached the cloud although its answer did not
      // come back: the statement read again shows what the cloud holds.
      const reread = await load(selectedMonth.current, true);
      if (!open.current || reread?.transactions.find((entry) => entry.id === transaction.id)?.status !== "REVERSED") return;
      setEditorId(null);
      setReason("");
      setError(null);
      setNotice("The transaction was reversed with its linked accounting trail.");
    } finally {
      if (open.current) setReversing(false);
    }
  }

  async function settle(settlement: OwnerHouseSettlement) {
    await settleOwnerHouse(settlement);
    if (!open.current) return;
    setFormOpen(false);
    setNotice("Owner/MD settlement posted and balance updated.");
    void load(selectedMonth.current);
  }

  const approvers = report?.references.approvers.filter((approver) => approver.id !== currentUserId) ?? [];

  return (
    <section aria-labelledby="owner-house-title" className="grid gap-5">
      <header className="flex flex-wrap items-end justify-between gap-4">
        <div className="max-w-3xl">
          <p className="text-xs font-medium tracking-wide text-muted-foreground uppercase">Finance · Owner control</p>
          <h1 id="owner-house-title" className="text-2xl font-semibold">
            Owner/MD House Account
          </h1>
          <p className="mt-1 text-sm text-muted-foreground">
            Trace each room, POS, complimentary, discount, and settlement from its source through approval, journal,
            General Ledger, and report.
          </p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <Input
            type="month"
            aria-label="Reporting month"
            className="w-44"
            value={month}
            onChange={(event) => changeMonth(event.target.value)}
          />
          <Button variant="outline" disabled={loading} onClick={() => void load(selectedMonth.current)}>
            <RefreshCw className={loading ? "animate-spin motion-reduce:animate-none" : undefined} aria-hidden="true" />
            Refresh
          </Button>
          {canManage && (
            <Button onClick={() => setFormOpen((shown) => !shown)}>
              <HandCoins aria-hidden="true" />
              Record settlement
            </Button>
          )}
        </div>
      </header>

      {error !== null && (
        <div role="alert" className="rounded-md border border-destructive/30 bg-destructive/10 p-3 text-sm text-destructive">
          {error}
        </div>
      )}
      {notice !== null && (
        <div role="status" className="rounded-md border border-success/30 bg-success/10 p-3 text-sm text-success">
          {notice}
        </div>
      )}
      {!canManage && (
        <p className="rounded-md border bg-muted/40 p-3 text-sm text-muted-foreground">
          Your role has reporting access only. Operational room and POS users post charges from their source workflow;
          authorised finance users record settlements here.
        </p>
      )}

      {canManage && formOpen && report !== null && (
        <SettlementForm
          accounts={report.references.settlementAccounts}
          approvers={approvers}
          maximum={report.summary.outstandingBalance}
          onSubmit={settle}
          onCancel={() => setFormOpen(false)}
        />
      )}

      {report !== null ? (
        <>
          <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-5">
            <SummaryTile currency={report.currency} label="Outstanding from Owner" value={report.summary.outstandingBalance} />
            <SummaryTile currency={report.currency} label="Standard value" value={report.summary.standardValue} />
            <SummaryTile currency={report.currency} label="Discounts" value={report.summary.discounts} />
            <SummaryTile currency={report.currency} label="Cost implication" value={report.summary.costs} />
            <SummaryTile currency={report.currency} label="Settlements" value={report.summary.settlements} />
          </div>
          {report.transactions.length === 0 ? (
            <div className="grid justify-items-center gap-1 rounded-lg border p-10 text-center">
              <HandCoins className="size-8 text-muted-foreground" aria-hidden="true" />
              <p className="font-medium">No House Account transactions</p>
              <p className="text-sm text-muted-foreground">Room and POS postings will appear here after approval.</p>
            </div>
          ) : (
            <div className="overflow-x-auto rounded-lg border">
              <table className="w-full min-w-[980px] text-sm">
                <thead className="bg-muted/40 text-left text-xs text-muted-foreground">
                  <tr>
                    <th className="p-3 font-medium">Source</th>
                    <th className="p-3 font-medium">Beneficiary / classification</th>
                    <th className="p-3 font-medium">Approval</th>
                    <th className="p-3 font-medium">Accounting entry</th>
                    <th className="p-3 text-right font-medium">Standard</th>
                    <th className="p-3 text-right font-medium">Charged</th>
                    <th className="p-3 text-right font-medium">Cost</th>
                    <th className="p-3 text-right font-medium">Status</th>
                  </tr>
                </thead>
                <tbody className="divide-y">
                  {report.transactions.map((transaction) => (
                    <tr key={transaction.id} className="align-top">
                      <td className="p-3">
                        <p className="font-medium">
                          <bdi>{transaction.sourceLabel ?? transaction.transactionNumber}</bdi>
                        </p>
                        <p className="text-xs text-muted-foreground">
                          <bdi>{spaced(transaction.sourceType)}</bdi>
                        </p>
                      </td>
                      <td className="p-3">
                        <p>
                          <bdi>{transaction.beneficiary}</bdi>
                        </p>
                        <p className="text-xs text-muted-foreground">
                          <bdi>{spaced(transaction.type)}</bdi>
                        </p>
                      </td>
                      <td className="p-3">
                        <bdi>{transaction.approvedBy.firstName}</bdi> <bdi>{transaction.approvedBy.lastName}</bdi>
                      </td>
                      <td className="p-3 font-mono text-xs">
                        <bdi>{transaction.financialTransaction.transactionNumber}</bdi>
                      </td>
                      <td className="p-3 text-right tabular-nums">{formatMoney(report.currency, transaction.standardTotal)}</td>
                      <td className="p-3 text-right tabular-nums">
                        {formatMoney(report.currency, transaction.actualAmountCharged)}
                      </td>
                      <td className="p-3 text-right tabular-nums">{formatMoney(report.currency, transaction.totalCost)}</td>
                      <td className="p-3 text-right">
                        <div className="flex flex-col items-end gap-2">
                          <Badge variant={transaction.status === "POSTED" ? "success" : "outline"}>
                            {transaction.status}
                          </Badge>
                          {canReverse && transaction.status === "POSTED" && editorId !== transaction.id && (
                            <Button variant="ghost" size="sm" onClick={() => setEditorId(transaction.id)}>
                              <RotateCcw aria-hidden="true" />
                              Reverse
                            </Button>
                          )}
                          {canReverse && transaction.status === "POSTED" && editorId === transaction.id && (
                            <div className="flex items-center gap-1">
                              <Input
                                className="h-8 w-48"
                                placeholder="Reversal reason"
                                aria-label="Reversal reason"
                                value={reason}
                                onChange={(event) => setReason(event.target.value)}
                              />
                              <Button variant="ghost" size="sm" onClick={() => setEditorId(null)}>
                                Cancel
                              </Button>
                              <Button
                                variant="destructive"
                                size="sm"
                                disabled={reversing || reason.trim().length < MINIMUM_REASON_LENGTH}
                                onClick={() => void reverse(transaction)}
                              >
                                {reversing && (
                                  <LoaderCircle className="animate-spin motion-reduce:animate-none" aria-hidden="true" />
                                )}
                                Reverse
                              </Button>
                            </div>
                          )}
                        </div>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </>
      ) : (
        loading && (
          <div role="status" aria-label="Loading" className="flex justify-center p-10">
            <LoaderCircle className="size-6 animate-spin text-muted-foreground motion-reduce:animate-none" aria-hidden="true" />
          </div>
        )
      )}
    </section>
  );
}
