import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { API_BASE_URL } from "../../lib/api-base-url";
import type { DesktopSession } from "../../lib/session-commands";
import type { CloudHealth, DesktopStatus } from "../../lib/status-commands";
import { canShowScreen, hasPermission } from "../../lib/workspace-access";
import { loadOperationalSnapshot } from "../operations/operations-commands";
import { loadPosBootstrap } from "../pos/pos-commands";
import {
  dashboardErrorText,
  frontDeskListsOf,
  knownTimeZone,
  sectionFigures,
  withWorkstationState,
  type DashboardSections,
} from "./dashboard-figures";

export const PARTIAL_DASHBOARD_NOTICE =
  "Some dashboard sections are unavailable. Open the affected workspace online once to refresh its saved copy.";

type SectionKey = keyof DashboardSections;

/** The sections this session may see, each with its loader. */
export function permittedSections(session: DesktopSession): Array<[SectionKey, () => Promise<unknown>]> {
  const sections: Array<[SectionKey, () => Promise<unknown>]> = [];
  if (canShowScreen(session, "FRONT_DESK")) sections.push(["frontDesk", () => loadOperationalSnapshot(API_BASE_URL, "FRONT_DESK")]);
  if (hasPermission(session, "inventory.view")) sections.push(["inventory", () => loadOperationalSnapshot(API_BASE_URL, "INVENTORY")]);
  if (hasPermission(session, "staff.view")) sections.push(["attendance", () => loadOperationalSnapshot(API_BASE_URL, "ATTENDANCE")]);
  if (canShowScreen(session, "RESTAURANT")) sections.push(["restaurant", () => loadPosBootstrap(API_BASE_URL, "RESTAURANT")]);
  if (canShowScreen(session, "BAR")) sections.push(["bar", () => loadPosBootstrap(API_BASE_URL, "BAR")]);
  return sections;
}

/** What the status says of the outbox: when it changes, a sync run or a screen changed the outbox. */
export function outboxRevision(status: DesktopStatus | null): string {
  if (status === null) return "";
  return [status.pendingOperations, status.conflicts, status.awaitingOtherUsers, status.lastSuccessfulSyncAt ?? ""].join("|");
}

interface OverviewInputs {
  session: DesktopSession;
  status: DesktopStatus | null;
  health: CloudHealth | null;
  onCheckCloud: () => void;
  onStatusRefresh: () => void;
}

/**
 * The overview's sections and their loads: every section the session may see
 * at once, and only the newest load may replace them, so a slow answer never
 * brings back figures a later refresh has replaced.
 */
export function useOverviewDashboard({ session, status, health, onCheckCloud, onStatusRefresh }: OverviewInputs) {
  const [sections, setSections] = useState<DashboardSections>({});
  const [loading, setLoading] = useState(true);
  const [notice, setNotice] = useState<string | null>(null);
  const runCounter = useRef(0);
  // A zone this workstation does not know by name is replaced by its own, and the screen says so.
  const timeZone = useMemo(() => knownTimeZone(session.property.timezone), [session.property.timezone]);
  const permittedKey = permittedSections(session)
    .map(([key]) => key)
    .join(",");

  const loadDashboard = useCallback(async () => {
    const run = ++runCounter.current;
    setLoading(true);
    setNotice(null);
    const loaders = permittedSections(session);
    const loaded: DashboardSections = {};
    const errors: string[] = [];
    await Promise.all(
      loaders.map(([key, load]) =>
        load().then(
          (value) => {
            (loaded as Record<SectionKey, unknown>)[key] = value;
          },
          (failure: unknown) => {
            errors.push(dashboardErrorText(failure));
          },
        ),
      ),
    );
    if (run !== runCounter.current) return;
    setSections(loaded);
    const [firstError] = errors;
    if (firstError !== undefined) setNotice(Object.keys(loaded).length > 0 ? PARTIAL_DASHBOARD_NOTICE : firstError);
    setLoading(false);
    // The session object changes identity with every root refresh; the permitted set is what matters.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [permittedKey]);

  useEffect(() => {
    const timer = window.setTimeout(() => void loadDashboard(), 0);
    return () => {
      window.clearTimeout(timer);
      runCounter.current += 1;
    };
  }, [loadDashboard]);

  async function refresh() {
    onCheckCloud();
    await loadDashboard();
    onStatusRefresh();
  }

  const permissions = session.permissions;
  // The sections' figures are worked out once per load, not again at every status refresh.
  const loadedFigures = useMemo(
    () => sectionFigures(sections, timeZone, new Date(), frontDeskListsOf(permissions)),
    [sections, timeZone, permissions],
  );
  const figures = useMemo(() => withWorkstationState(loadedFigures, status, health), [loadedFigures, status, health]);

  return { sections, loading, notice, timeZone, figures, refresh };
}
