import { RefreshCw } from "lucide-react";
import { Modal } from "../../components/ui/Modal";
import type { FrontDeskData } from "../operations/operations-schemas";
import type { FolioDialogState } from "./folio-dialog-state";
import type { FolioActionRunner } from "./folio-form";
import { GuestFolioDialog, folioPermissions, type FolioSection } from "./GuestFolioDialog";
import type { PendingReservation } from "./pending-reservations";

interface FolioModalProps {
  stayId: string;
  section: FolioSection;
  onSection: (section: FolioSection) => void;
  folio: FolioDialogState;
  data: FrontDeskData;
  currency: string;
  currentUserId: string;
  permissions: readonly string[];
  saving: boolean;
  actionError: string | null;
  pendingReservations: readonly PendingReservation[];
  onAction: FolioActionRunner;
  onPrint: () => void;
}

/** The "Guest folio" dialog: the verified folio once it is read, else its loading line or its failure. */
export function FolioModal({ stayId, section, onSection, folio, data, currency, currentUserId, permissions, saving, actionError, pendingReservations, onAction, onPrint }: FolioModalProps) {
  const { detail } = folio;
  return (
    <Modal title="Guest folio" onClose={folio.closeDialog}>
      {folio.folioLoading ? (
        <p role="status" className="flex items-center gap-2 text-sm text-muted-foreground">
          <RefreshCw className="size-4 animate-spin motion-reduce:animate-none" aria-hidden="true" /> Loading verified folio…
        </p>
      ) : folio.folioError !== null || detail === null || detail.summary.stay.id !== stayId ? (
        <p role="alert" className="rounded-md border border-destructive/30 bg-destructive/10 px-3 py-2 text-sm text-destructive">
          {folio.folioError ?? "The folio could not be loaded."}
        </p>
      ) : (
        <GuestFolioDialog
          detail={detail}
          data={data}
          currency={currency}
          currentUserId={currentUserId}
          {...folioPermissions(permissions)}
          section={section}
          setSection={(next) => {
            folio.setFolioNotice(null);
            onSection(next);
          }}
          saving={saving}
          error={actionError}
          warning={folio.folioWarning}
          notice={folio.folioNotice}
          locked={folio.lockedFor(stayId)}
          onReloadFolio={() => void folio.reloadFolio()}
          pendingReservations={pendingReservations}
          formEpoch={folio.formEpoch}
          onAction={onAction}
          onPrint={onPrint}
        />
      )}
    </Modal>
  );
}
