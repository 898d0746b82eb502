import { Banknote, CircleCheck, Printer, Receipt, RefreshCw, type LucideIcon } from "lucide-react";
import { Fragment } from "react";
import { Button } from "../../components/ui/Button";
import type { FrontDeskData, FrontDeskDetail } from "../operations/operations-schemas";
import { formatCurrency, formatShortDate, fullName } from "./front-desk-format";
import { FolioLedger } from "./folio-ledger";
import type { PendingReservation } from "./pending-reservations";
import { CheckOutForm } from "./CheckOutForm";
import { FolioLockContext, type FolioActionRunner } from "./folio-form";
import { GuestDetailsForm } from "./GuestDetailsForm";
import { ManageStayForm } from "./ManageStayForm";
import { OwnerHouseTransferForm } from "./OwnerHouseTransferForm";
import { PostChargeForm } from "./PostChargeForm";
import { RecordPaymentForm } from "./RecordPaymentForm";

export const FOLIO_SECTIONS = ["LEDGER", "GUEST", "PAYMENT", "CHARGE", "OWNER_HOUSE", "MANAGE", "CHECK_OUT"] as const;
export type FolioSection = (typeof FOLIO_SECTIONS)[number];

export interface FolioPermissions {
  canUpdateGuest: boolean;
  canReceive: boolean;
  canManageOwnerHouse: boolean;
  canManageStay: boolean;
  canCheckOut: boolean;
}

export function folioPermissions(permissions: readonly string[]): FolioPermissions {
  return {
    canUpdateGuest: permissions.includes("guests.update"),
    canReceive: permissions.includes("payments.receive"),
    canManageOwnerHouse: permissions.includes("finance.owner_house.manage"),
    canManageStay: permissions.includes("reservations.update"),
    canCheckOut: permissions.includes("stays.check_out"),
  };
}

export function offeredSections(access: FolioPermissions): FolioSection[] {
  return FOLIO_SECTIONS.filter((section) => {
    switch (section) {
      case "LEDGER":
        return true;
      case "GUEST":
        return access.canUpdateGuest;
      case "PAYMENT":
      case "CHARGE":
        return access.canReceive;
      case "OWNER_HOUSE":
        return access.canReceive && access.canManageOwnerHouse;
      case "MANAGE":
        return access.canManageStay;
      case "CHECK_OUT":
        return access.canCheckOut;
    }
  });
}

export interface GuestFolioDialogProps extends FolioPermissions {
  detail: FrontDeskDetail;
  data: FrontDeskData;
  currency: string;
  currentUserId: string;
  section: FolioSection;
  setSection: (section: FolioSection) => void;
  saving: boolean;
  error: string | null;
  /** A refresh failure after an accepted action: shown as a warning, not as a failure. */
  warning?: string | null;
  /** The last folio action's success, shown here where the clerk is looking. */
  notice?: string | null;
  /** An unconfirmed action's outcome is not known yet: nothing may be sent. */
  locked?: boolean;
  onReloadFolio?: () => void;
  /** Local reservations awaiting sync, which hold their rooms for a transfer too. */
  pendingReservations?: readonly PendingReservation[];
  /** Changed to start the forms afresh. */
  formEpoch?: number;
  onAction: FolioActionRunner;
  onPrint: () => void;
}

function FolioTotalTile({ icon: Icon, label, value }: { icon: LucideIcon; label: string; value: string }) {
  return (
    <div className="flex items-center gap-3 rounded-lg border px-3 py-2">
      <Icon className="size-4 text-muted-foreground" aria-hidden="true" />
      <div>
        <p className="text-xs text-muted-foreground">{label}</p>
        <p className="font-semibold tabular-nums">{value}</p>
      </div>
    </div>
  );
}

export function GuestFolioDialog(props: GuestFolioDialogProps) {
  const { detail, data, currency, currentUserId, section, setSection, saving, error, warning, notice, onAction, onPrint } = props;
  const { locked = false, onReloadFolio, pendingReservations = [], formEpoch = 0 } = props;
  const { stay } = detail.summary;
  const guest = stay.guests.find((entry) => entry.isPrimary)?.guest ?? stay.primaryGuest;
  const shared = { onAction, saving };

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0 wrap-anywhere">
          <p className="text-lg font-semibold">
            <bdi>{fullName(stay.primaryGuest)}</bdi>
          </p>
          <p className="text-sm text-muted-foreground">
            <bdi>{stay.stayNumber}</bdi> · Room <bdi>{stay.room.number}</bdi> · departs <bdi>{formatShortDate(stay.scheduledDeparture)}</bdi>
          </p>
        </div>
        <Button variant="outline" onClick={onPrint}>
          <Printer aria-hidden="true" />
          Print bill
        </Button>
      </div>
      <div className="grid grid-cols-1 gap-3 sm:grid-cols-3">
        <FolioTotalTile icon={Receipt} label="Charges" value={formatCurrency(detail.summary.charges, currency)} />
        <FolioTotalTile icon={CircleCheck} label="Payments" value={formatCurrency(detail.summary.payments, currency)} />
        <FolioTotalTile icon={Banknote} label="Balance due" value={formatCurrency(detail.summary.balance, currency)} />
      </div>
      <div role="group" aria-label="Folio sections" className="flex flex-wrap gap-2">
        {offeredSections(props).map((entry) => (
          <Button
            key={entry}
            size="sm"
            variant={entry === section ? "default" : "outline"}
            aria-pressed={entry === section}
            onClick={() => setSection(entry)}
          >
            {entry.replaceAll("_", " ").toLowerCase()}
          </Button>
        ))}
      </div>
      {error !== null && (
        <p role="alert" className="rounded-md border border-destructive/40 px-3 py-2 text-sm text-destructive">
          {error}
        </p>
      )}
      {notice !== undefined && notice !== null && (
        <p role="status" className="flex items-center gap-2 rounded-md border border-success/40 bg-success/10 px-3 py-2 text-sm text-success">
          <CircleCheck className="size-4 shrink-0" aria-hidden="true" />
          {notice}
        </p>
      )}
      {warning !== undefined && warning !== null && (
        <div role="status" className="flex flex-wrap items-center gap-2 rounded-md border border-warning/40 bg-warning/10 px-3 py-2 text-sm text-warning">
          <p className="min-w-0 flex-1">{warning}</p>
          {locked && onReloadFolio !== undefined && (
            <Button variant="outline" size="sm" disabled={saving} onClick={onReloadFolio}>
              <RefreshCw aria-hidden="true" />
              Reload folio
            </Button>
          )}
        </div>
      )}
      <FolioLockContext.Provider value={locked}>
      <Fragment key={formEpoch}>
      {section === "LEDGER" && <FolioLedger detail={detail} currency={currency} />}
      {section === "GUEST" && <GuestDetailsForm guest={guest} {...shared} />}
      {section === "PAYMENT" && <RecordPaymentForm detail={detail} stayId={stay.id} currency={currency} {...shared} />}
      {section === "CHARGE" && <PostChargeForm stayId={stay.id} currency={currency} {...shared} />}
      {section === "OWNER_HOUSE" && (
        <OwnerHouseTransferForm
          approvers={detail.ownerHouseApprovers}
          balance={detail.summary.balance}
          beneficiary={fullName(stay.primaryGuest)}
          stayId={stay.id}
          currency={currency}
          currentUserId={currentUserId}
          {...shared}
        />
      )}
      {section === "MANAGE" && (
        <ManageStayForm
          data={data}
          pending={pendingReservations}
          stayId={stay.id}
          departure={stay.scheduledDeparture}
          roomId={stay.room.id}
          {...shared}
        />
      )}
      {section === "CHECK_OUT" && <CheckOutForm detail={detail} stayId={stay.id} currency={currency} {...shared} />}
      </Fragment>
      </FolioLockContext.Provider>
    </div>
  );
}
