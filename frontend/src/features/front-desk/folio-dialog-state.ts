import { useRef, useState, type MutableRefObject } from "react";
import { API_BASE_URL } from "../../lib/api-base-url";
import { loadFrontDeskDetail } from "../operations/operations-commands";
import type { FrontDeskActionInput, FrontDeskDetail } from "../operations/operations-schemas";
import type { DeskActivity } from "./front-desk-activity";
import { frontDeskErrorText } from "./front-desk-format";
import { lineSettled } from "./folio-line-references";
import { addsFolioLine, FOLIO_UNREAD_TEXT, linePosted, lineVerdictText } from "./folio-outcome";
import type { FolioSection } from "./GuestFolioDialog";

/** An action on a folio that the cloud did not confirm and that could not be checked yet. */
export interface UnconfirmedFolioAction {
  stayId: string;
  action: FrontDeskActionInput;
  /** The folio as it was before the action, when one was loaded. */
  before: FrontDeskDetail | null;
}

export interface FolioDialogState {
  detail: FrontDeskDetail | null;
  detailRef: MutableRefObject<FrontDeskDetail | null>;
  setDetail: (detail: FrontDeskDetail) => void;
  folioError: string | null;
  folioLoading: boolean;
  /** A refresh that failed after an accepted action: the change is saved, the screen may be stale. */
  folioWarning: string | null;
  setFolioWarning: (warning: string | null) => void;
  /** A success notice of a folio action, shown inside the folio dialog. */
  folioNotice: string | null;
  setFolioNotice: (notice: string | null) => void;
  /** Raised to start the folio's forms afresh once a line they sent is found posted. */
  formEpoch: number;
  /** Whether the folio of this stay waits for a read that settles an unconfirmed action. */
  lockedFor: (stayId: string) => boolean;
  /** The ticket of the folio now on screen. */
  currentTicket: () => number;
  /** Whether an answer for a folio still belongs on screen: the same folio, not closed or replaced since. */
  stillShown: (ticket: number) => boolean;
  openFolio: (stayId: string, section?: FolioSection) => Promise<void>;
  closeDialog: () => void;
  loadFolio: (stayId: string, ticket: number, quiet?: boolean) => Promise<boolean>;
  reloadFolio: () => Promise<void>;
  checkUnconfirmedFolio: (check: UnconfirmedFolioAction, ticket: number) => Promise<boolean>;
}

interface FolioDialogInput {
  activity: DeskActivity;
  currency: string;
}

/**
 * The guest folio dialog and its late answers. Every open, close or fresh
 * read of a folio raises a ticket; an answer carrying an older ticket
 * belongs to a folio no longer on screen and is dropped. An action the cloud
 * did not confirm locks the folio's forms until a read shows whether its
 * line was posted.
 */
export function useFolioDialog({ activity, currency }: FolioDialogInput): FolioDialogState {
  const { alive, dialogRef, setDialog, setActionError, setSaving } = activity;
  const [detail, setDetailState] = useState<FrontDeskDetail | null>(null);
  const [folioError, setFolioError] = useState<string | null>(null);
  const [folioWarning, setFolioWarning] = useState<string | null>(null);
  const [folioLoading, setFolioLoading] = useState(false);
  const [folioNotice, setFolioNotice] = useState<string | null>(null);
  const [folioCheck, setFolioCheck] = useState<UnconfirmedFolioAction | null>(null);
  const [formEpoch, setFormEpoch] = useState(0);
  const detailRef = useRef(detail);
  detailRef.current = detail;
  const folioCheckRef = useRef(folioCheck);
  const folioTicket = useRef(0);

  function rememberFolioCheck(check: UnconfirmedFolioAction | null) {
    folioCheckRef.current = check;
    setFolioCheck(check);
  }

  const stillShown = (ticket: number) => alive.current && ticket === folioTicket.current;

  /**
   * Shows a folio read after an action the cloud did not confirm, and says
   * whether the line that action would add is on it. Answers true when it is
   * (the action took effect after all).
   */
  function showCheckedFolio(after: FrontDeskDetail, check: UnconfirmedFolioAction): boolean {
    setDetailState(after);
    rememberFolioCheck(null);
    const { action, before } = check;
    if (!addsFolioLine(action) || before === null) return false;
    const posted = linePosted(action, before, after);
    if (posted) {
      // Confirmed by the folio itself: the next line from that form is new.
      lineSettled(action);
      setFolioNotice(lineVerdictText(action, true, currency));
      // The posted form starts again from the folio as it now stands.
      setFormEpoch((epoch) => epoch + 1);
    } else {
      setFolioWarning(lineVerdictText(action, false, currency));
    }
    return posted;
  }

  /** Reads the folio of an unconfirmed action again; until it can be read, nothing more is sent. */
  async function checkUnconfirmedFolio(check: UnconfirmedFolioAction, ticket: number): Promise<boolean> {
    let after: FrontDeskDetail;
    try {
      after = await loadFrontDeskDetail(API_BASE_URL, check.stayId);
    } catch {
      if (alive.current) {
        rememberFolioCheck(check);
        if (stillShown(ticket)) setFolioWarning(FOLIO_UNREAD_TEXT);
      }
      return false;
    }
    if (!stillShown(ticket)) {
      if (alive.current) rememberFolioCheck(check);
      return false;
    }
    return showCheckedFolio(after, check);
  }

  function closeDialog() {
    // Whatever is still on its way for the folio now closing is dropped.
    folioTicket.current += 1;
    setDialog({ kind: "NONE" });
  }

  /**
   * Loads the folio on screen; an answer for a folio closed or replaced since
   * is dropped. Resolves true when it landed. A quiet load leaves a failure
   * to the caller and the folio already shown in place.
   */
  async function loadFolio(stayId: string, ticket: number, quiet = false): Promise<boolean> {
    try {
      const loaded = await loadFrontDeskDetail(API_BASE_URL, stayId);
      if (!stillShown(ticket)) return false;
      const check = folioCheckRef.current;
      if (check !== null && check.stayId === stayId) showCheckedFolio(loaded, check);
      else setDetailState(loaded);
      setFolioError(null);
      return true;
    } catch (failure) {
      if (!quiet && stillShown(ticket)) setFolioError(frontDeskErrorText(failure));
      return false;
    } finally {
      if (stillShown(ticket)) setFolioLoading(false);
    }
  }

  async function openFolio(stayId: string, section: FolioSection = "LEDGER") {
    const ticket = ++folioTicket.current;
    setActionError(null);
    setFolioWarning(null);
    setFolioNotice(null);
    setDetailState(null);
    setFolioError(null);
    setFolioLoading(true);
    setDialog({ kind: "FOLIO", stayId, section });
    await loadFolio(stayId, ticket);
  }

  /** "Reload folio": reads the open folio again, settling an unconfirmed action on it. */
  async function reloadFolio() {
    const current = dialogRef.current;
    if (current.kind !== "FOLIO") return;
    const ticket = ++folioTicket.current;
    setFolioWarning(null);
    setSaving(true);
    try {
      const landed = await loadFolio(current.stayId, ticket, true);
      if (!landed && stillShown(ticket)) setFolioWarning(FOLIO_UNREAD_TEXT);
    } finally {
      if (alive.current) setSaving(false);
    }
  }

  return {
    detail,
    detailRef,
    setDetail: setDetailState,
    folioError,
    folioLoading,
    folioWarning,
    setFolioWarning,
    folioNotice,
    setFolioNotice,
    formEpoch,
    lockedFor: (stayId) => folioCheck !== null && folioCheck.stayId === stayId,
    currentTicket: () => folioTicket.current,
    stillShown,
    openFolio,
    closeDialog,
    loadFolio,
    reloadFolio,
    checkUnconfirmedFolio,
  };
}
