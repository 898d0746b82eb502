import { useEffect, useRef, useState, type MutableRefObject } from "react";
import type { FolioSection } from "./GuestFolioDialog";

export const FRONT_DESK_TABS = ["CALENDAR", "RESERVATIONS", "ROOMS", "ARRIVALS", "IN_HOUSE", "DEPARTURES"] as const;
export type FrontDeskTab = (typeof FRONT_DESK_TABS)[number];

export type FrontDeskDialog =
  | { kind: "NONE" }
  | { kind: "NEW_BOOKING" }
  | { kind: "CHECK_IN"; reservationId: string }
  | { kind: "FOLIO"; stayId: string; section: FolioSection };

/**
 * What every concern of the screen shares: the open dialog, the saving flag,
 * the action error, and whether the screen is still shown (an answer that
 * comes after it is gone changes nothing).
 */
export interface DeskActivity {
  dialog: FrontDeskDialog;
  setDialog: (dialog: FrontDeskDialog) => void;
  /** The dialog as it is now, for answers that come back after it changed. */
  dialogRef: MutableRefObject<FrontDeskDialog>;
  saving: boolean;
  setSaving: (saving: boolean) => void;
  actionError: string | null;
  setActionError: (error: string | null) => void;
  alive: MutableRefObject<boolean>;
}

export function useDeskActivity(): DeskActivity {
  const [dialog, setDialog] = useState<FrontDeskDialog>({ kind: "NONE" });
  const [saving, setSaving] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  const alive = useRef(true);
  const dialogRef = useRef(dialog);
  dialogRef.current = dialog;
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  return { dialog, setDialog, dialogRef, saving, setSaving, actionError, setActionError, alive };
}
