import { API_BASE_URL } from "../../lib/api-base-url";
import { loadFrontDeskDetail, submitFrontDeskAction } from "../operations/operations-commands";
import type { FrontDeskActionInput } from "../operations/operations-schemas";
import type { DeskActivity } from "./front-desk-activity";
import { frontDeskErrorText } from "./front-desk-format";
import type { FolioDialogState } from "./folio-dialog-state";
import { lineSettled, withLineReference } from "./folio-line-references";
import { certainlyNotApplied, refusedByCloud } from "./folio-outcome";

export type FrontDeskActionRunner = (form: FrontDeskActionInput, notice: string, keepFolioOpen?: boolean) => Promise<boolean>;

interface FrontDeskActionInputs {
  activity: DeskActivity;
  folio: FolioDialogState;
  onNotice: (notice: string | null) => void;
  onReload: () => Promise<void>;
}

/**
 * Sends one front-desk action (check-in, room status, any folio action).
 * Resolves true when the cloud accepted it, whatever happens to the refresh
 * after it: a failed refresh is a warning that the screen may be stale, not
 * a failed action (the change is saved). After an answer that leaves the
 * outcome unknown, the folio is read again before anything is offered again.
 */
export function useFrontDeskAction({ activity, folio, onNotice, onReload }: FrontDeskActionInputs): FrontDeskActionRunner {
  const { alive, dialogRef, setSaving, setActionError } = activity;
  return async function runFrontDeskAction(form, notice, keepFolioOpen = false) {
    const started = dialogRef.current;
    const ticket = folio.currentTicket();
    const before = folio.detailRef.current;
    // A folio line carries the reference its form keeps until the cloud has
    // answered it one way or the other.
    const action = withLineReference(form);
    setSaving(true);
    setActionError(null);
    folio.setFolioWarning(null);
    folio.setFolioNotice(null);
    try {
      try {
        await submitFrontDeskAction(API_BASE_URL, action);
      } catch (failure) {
        setActionError(frontDeskErrorText(failure));
        if (certainlyNotApplied(failure)) {
          lineSettled(action);
          return false;
        }
        const refused = refusedByCloud(failure);
        if (refused) lineSettled(action);
        // Whatever the cloud holds now is shown before anything is offered
        // again: an unconfirmed change may have been applied.
        await onReload().catch(() => undefined);
        if (started.kind === "FOLIO" && keepFolioOpen && folio.stillShown(ticket)) {
          if (refused) {
            await folio.loadFolio(started.stayId, ticket, true);
            return false;
          }
          return await folio.checkUnconfirmedFolio({ stayId: started.stayId, action, before }, ticket);
        }
        return false;
      }
      lineSettled(action);
      onNotice(notice);
      // Check-out too: the folio shows the settled stay as the cloud now holds it.
      const staysOnFolio = keepFolioOpen && started.kind === "FOLIO";
      if (staysOnFolio && folio.stillShown(ticket)) folio.setFolioNotice(notice);
      const refreshFailures: string[] = [];
      await onReload().catch((failure: unknown) => refreshFailures.push(frontDeskErrorText(failure)));
      if (staysOnFolio) {
        try {
          const reloaded = await loadFrontDeskDetail(API_BASE_URL, started.stayId);
          if (folio.stillShown(ticket)) folio.setDetail(reloaded);
        } catch (failure) {
          refreshFailures.push(frontDeskErrorText(failure));
        }
      } else if (alive.current && (started.kind !== "FOLIO" || folio.stillShown(ticket))) {
        folio.closeDialog();
      }
      if (refreshFailures.length > 0 && alive.current && (!staysOnFolio || folio.stillShown(ticket))) {
        const what = staysOnFolio ? "folio" : "front desk";
        folio.setFolioWarning(`Saved. The ${what} could not be refreshed: ${refreshFailures[0]} Refresh to see the latest figures.`);
      }
      return true;
    } finally {
      if (alive.current) setSaving(false);
    }
  };
}
