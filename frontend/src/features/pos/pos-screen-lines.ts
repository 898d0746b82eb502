import { useState, type ReactNode, type RefObject } from "react";
import { useMountedRef } from "../../lib/use-mounted-ref";

/** The screen's notice and error lines, which every part of the POS writes to. */
export interface PosScreenLines {
  mounted: RefObject<boolean>;
  notice: ReactNode;
  error: ReactNode;
  setNotice: (notice: ReactNode) => void;
  setError: (error: ReactNode) => void;
}

export function usePosScreenLines(): PosScreenLines {
  const mounted = useMountedRef();
  const [notice, setNotice] = useState<ReactNode>(null);
  const [error, setError] = useState<ReactNode>(null);
  return { mounted, notice, error, setNotice, setError };
}
