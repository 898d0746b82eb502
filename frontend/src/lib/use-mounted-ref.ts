import { useEffect, useRef, type RefObject } from "react";

/** True while the component is in the page: an answer that lands later reads it before touching state. */
export function useMountedRef(): RefObject<boolean> {
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  return mounted;
}
