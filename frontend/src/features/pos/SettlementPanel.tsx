import { Banknote, BedDouble, CircleCheck, Coins, Plus, Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import { isolated } from "../../components/ui/isolated";
import { isolateText } from "../../lib/bidi-text";
import { mergeClassNames } from "../../lib/merge-class-names";
import { StayOptions } from "./stay-options";
import type { PaymentMethod, PosBootstrap } from "./pos-commands";
import { moneyText, SELECT_CLASSES } from "./pos-format";
import {
  addSplitLine,
  MAX_PAYMENT_LINES,
  OWNER_HOUSE_CLASSIFICATIONS,
  paymentSum,
  paymentsMatch,
  type OwnerHouseClassification,
  type OwnerHouseFields,
  type PaymentLine,
  type PosSettlementMode,
  type SettlementOrder,
} from "./settlement";

export interface SettlementPanelProps {
  order: SettlementOrder;
  bootstrap: PosBootstrap | null;
  currency: string;
  canComplete: boolean;
  canManageOwnerHouse: boolean;
  currentUserId: string;
  mode: PosSettlementMode;
  lines: PaymentLine[];
  offered: PaymentMethod[];
  roomStayId: string;
  owner: OwnerHouseFields;
  completing: boolean;
  checkingOrder: boolean;
  onMode: (mode: PosSettlementMode) => void;
  onLines: (lines: PaymentLine[]) => void;
  onRoomStay: (id: string) => void;
  onOwner: (fields: OwnerHouseFields) => void;
  onConfirm: () => void;
}

export function SettlementPanel(props: SettlementPanelProps) {
  const { order, bootstrap, currency, mode, lines, offered, owner } = props;
  const stays = bootstrap?.stays ?? [];
  const approvers = (bootstrap?.ownerHouseApprovers ?? []).filter((approver) => approver.id !== props.currentUserId);
  const sum = paymentSum(lines);

  const updateLine = (id: string, change: Partial<PaymentLine>) =>
    props.onLines(lines.map((line) => (line.id === id ? { ...line, ...change } : line)));

  const chooseClassification = (value: OwnerHouseClassification) => {
    const entry = OWNER_HOUSE_CLASSIFICATIONS.find((candidate) => candidate.value === value);
    props.onOwner({ ...owner, classification: value, recoverable: entry?.recoverable ?? owner.recoverable });
  };

  const confirmLabel = props.checkingOrder
    ? "Checking order…"
    : props.completing
      ? "Confirming…"
      : mode === "ROOM"
        ? "Post charge to room"
        : mode === "OWNER_HOUSE"
          ? "Charge Owner/MD account"
          : isolated`Confirm ${moneyText(order.currency, order.total)}`;

  return (
    <section aria-label="Settlement" className="mt-4 flex flex-col gap-3 rounded-xl border border-[#187047]/30 bg-[#f3faf6] p-3 text-[#142b38] dark:bg-white/5 dark:text-inherit">
      <div className="flex gap-2">
        <CircleCheck className="mt-0.5 size-5 shrink-0 text-[#187047]" aria-hidden="true" />
        <div>
          <p className="text-sm font-semibold">{isolated`Order ${order.reference} saved`}</p>
          <p className="text-xs opacity-75">This served order is ready for payment or room posting.</p>
        </div>
      </div>
      {!props.canComplete ? (
        <p className="text-sm">A user with order-completion permission must take payment.</p>
      ) : (
        <>
          <div
            role="radiogroup"
            aria-label="Settlement mode"
            className={mergeClassNames("grid gap-1 rounded-lg bg-black/5 p-1 dark:bg-white/10", props.canManageOwnerHouse ? "grid-cols-3" : "grid-cols-2")}
          >
            <ModeButton active={mode === "DIRECT"} icon={<Banknote aria-hidden="true" />} label="Pay now" onClick={() => props.onMode("DIRECT")} />
            <ModeButton
              active={mode === "ROOM"}
              icon={<BedDouble aria-hidden="true" />}
              label="Post to room"
              disabled={stays.length === 0}
              onClick={() => props.onMode("ROOM")}
            />
            {props.canManageOwnerHouse && (
              <ModeButton active={mode === "OWNER_HOUSE"} icon={<Coins aria-hidden="true" />} label="Owner/MD" onClick={() => props.onMode("OWNER_HOUSE")} />
            )}
          </div>

          {mode === "DIRECT" && (
            <div className="flex flex-col gap-2">
              {lines.map((line, index) => {
                const method = offered.find((candidate) => candidate.id === line.paymentMethodId);
                const number = index + 1;
                return (
                  <div key={line.id} className="flex flex-col gap-2 rounded-lg border border-black/10 bg-white p-2 dark:border-white/10 dark:bg-transparent">
                    <select
                        aria-label={`Payment method ${number}`}
                        className={SELECT_CLASSES}
                        value={line.paymentMethodId}
                        onChange={(event) => updateLine(line.id, { paymentMethodId: event.target.value, reference: "" })}
                      >
                        <option value="">Method</option>
                        {offered.map((entry) => (
                          <option key={entry.id} value={entry.id}>
                            {entry.name}
                          </option>
                        ))}
                    </select>
                    <div className="flex gap-2">
                      <Input
                        aria-label={`Payment amount ${number}`}
                        className="h-11 flex-1"
                        type="number"
                        inputMode="decimal"
                        min="0.01"
                        step="0.01"
                        value={line.amount}
                        onChange={(event) => updateLine(line.id, { amount: event.target.value })}
                      />
                      <Button
                        variant="outline"
                        size="icon"
                        className="size-11"
                        aria-label={`Remove payment ${number}`}
                        disabled={lines.length === 1}
                        onClick={() => props.onLines(lines.filter((entry) => entry.id !== line.id))}
                      >
                        <Trash2 aria-hidden="true" />
                      </Button>
                    </div>
                    {method?.requiresReference && (
                      <Input
                        aria-label={`${method.name} reference`}
                        className="h-11"
                        placeholder={`${isolateText(method.name)} reference`}
                        value={line.reference}
                        onChange={(event) => updateLine(line.id, { reference: event.target.value })}
                      />
                    )}
                  </div>
                );
              })}
              <div className="flex items-center justify-between gap-2">
                <Button
                  variant="outline"
                  className="h-11"
                  disabled={lines.length >= MAX_PAYMENT_LINES}
                  onClick={() => props.onLines(addSplitLine(lines, offered, order))}
                >
                  <Plus aria-hidden="true" />
                  Split payment
                </Button>
                <span
                  data-testid="paid-sum"
                  className={mergeClassNames("text-sm font-semibold", paymentsMatch(lines, order.total) ? "text-[#187047]" : "text-[#b06013]")}
                >
                  {isolated`Paid ${moneyText(currency, sum)}`}
                </span>
              </div>
            </div>
          )}

          {mode === "ROOM" && (
            <select aria-label="Guest room" className={SELECT_CLASSES} value={props.roomStayId} onChange={(event) => props.onRoomStay(event.target.value)}>
              <option value="">Select guest room</option>
              <StayOptions stays={stays} />
            </select>
          )}

          {mode === "OWNER_HOUSE" && (
            <div className="flex flex-col gap-2">
              <select
                aria-label="Classification"
                className={SELECT_CLASSES}
                value={owner.classification}
                onChange={(event) => chooseClassification(event.target.value as OwnerHouseClassification)}
              >
                {OWNER_HOUSE_CLASSIFICATIONS.map((entry) => (
                  <option key={entry.value} value={entry.value}>
                    {entry.label}
                  </option>
                ))}
              </select>
              <Input aria-label="Beneficiary" placeholder="Beneficiary" className="h-11" value={owner.beneficiary} onChange={(event) => props.onOwner({ ...owner, beneficiary: event.target.value })} />
              <select aria-label="Independent approver" className={SELECT_CLASSES} value={owner.approverId} onChange={(event) => props.onOwner({ ...owner, approverId: event.target.value })}>
                <option value="">Independent approver</option>
                {approvers.map((approver) => (
                  <option key={approver.id} value={approver.id}>
                    {isolateText(`${approver.firstName} ${approver.lastName}`)}
                  </option>
                ))}
              </select>
              <Input aria-label="Approval reference" placeholder="Approval reference" className="h-11" value={owner.approvalReference} onChange={(event) => props.onOwner({ ...owner, approvalReference: event.target.value })} />
              <Input aria-label="Purpose" placeholder="Purpose" className="h-11" value={owner.purpose} onChange={(event) => props.onOwner({ ...owner, purpose: event.target.value })} />
              {owner.classification === "OWNER_PERSONAL_CONSUMPTION" && (
                <label className="flex items-center gap-2 text-sm">
                  <input type="checkbox" className="size-5" checked={owner.recoverable} onChange={(event) => props.onOwner({ ...owner, recoverable: event.target.checked })} />
                  Recover from Owner/MD
                </label>
              )}
            </div>
          )}

          <Button className="h-12 w-full text-base" disabled={props.completing || props.checkingOrder} onClick={props.onConfirm}>
            {confirmLabel}
          </Button>
          <p className="text-center text-xs opacity-70">Cloud confirmation is required.</p>
        </>
      )}
    </section>
  );
}

interface ModeButtonProps {
  active: boolean;
  icon: ReactNode;
  label: string;
  disabled?: boolean;
  onClick: () => void;
}

function ModeButton({ active, icon, label, disabled, onClick }: ModeButtonProps) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={active}
      disabled={disabled}
      onClick={onClick}
      className={mergeClassNames(
        "flex h-10 items-center justify-center gap-1.5 rounded-md text-xs font-medium disabled:opacity-40 [&_svg]:size-4",
        active ? "bg-[#0b2a3d] text-white shadow-xs" : "hover:bg-black/5 dark:hover:bg-white/10",
      )}
    >
      {icon}
      {label}
    </button>
  );
}
