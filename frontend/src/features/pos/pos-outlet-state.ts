import { useCallback, useEffect, useRef, useState } from "react";
import { API_BASE_URL } from "../../lib/api-base-url";
import { useCloudUnreachable } from "../../lib/cloud-state";
import { failureText } from "./failure-text";
import { loadPosBootstrap, type PosBootstrap, type PosBootstrapEnvelope, type PosOutlet } from "./pos-commands";
import { DEFAULT_CURRENCY } from "./pos-format";
import type { PosScreenLines } from "./pos-screen-lines";
import type { PosView } from "./pos-view";

export interface PosOutletState {
  bootstrap: PosBootstrap | null;
  loading: boolean;
  /** What the screen shows was not read live from the cloud just now. */
  fromCache: boolean;
  currency: string;
  view: PosView;
  setView: (view: PosView) => void;
  /**
   * Loads the outlet's bootstrap; answers it when it landed, else null. A
   * quiet load leaves the error line to the failure that asked for it.
   */
  reload: (quiet?: boolean) => Promise<PosBootstrapEnvelope | null>;
  /** The refresh button: the error line cleared, the bootstrap read again. */
  refresh: () => void;
}

/** The outlet's bootstrap (menu, tables, open orders, stays) and which view shows it. */
export function usePosOutlet(outlet: PosOutlet, { mounted, setError }: PosScreenLines): PosOutletState {
  const [envelope, setEnvelope] = useState<PosBootstrapEnvelope | null>(null);
  const [loading, setLoading] = useState(true);
  const [view, setView] = useState<PosView>("MENU");
  // Only the newest bootstrap request may land: an answer that arrives after
  // the outlet changed, or after a newer request, is dropped.
  const ticket = useRef(0);

  const reload = useCallback(
    async (quiet = false): Promise<PosBootstrapEnvelope | null> => {
      const mine = ++ticket.current;
      setLoading(true);
      try {
        const answer = await loadPosBootstrap(API_BASE_URL, outlet);
        if (!mounted.current || mine !== ticket.current) return null;
        setEnvelope(answer);
        return answer;
      } catch (failure) {
        if (!quiet && mounted.current && mine === ticket.current) {
          setError(failureText(failure, "POS data could not be loaded."));
        }
        return null;
      } finally {
        if (mounted.current && mine === ticket.current) setLoading(false);
      }
    },
    [outlet, mounted, setError],
  );

  useEffect(() => {
    void reload();
    return () => {
      // Leaving the outlet voids the answer still on its way.
      ticket.current += 1;
    };
  }, [reload]);

  // What the cloud sent stops counting as live once the cloud has stopped answering.
  const unreachable = useCloudUnreachable();
  const bootstrap = envelope?.data ?? null;
  return {
    bootstrap,
    loading,
    fromCache: envelope?.source === "CACHE" || unreachable,
    currency: bootstrap?.property.currency ?? DEFAULT_CURRENCY,
    view,
    setView,
    reload,
    refresh: () => {
      setError(null);
      void reload();
    },
  };
}
