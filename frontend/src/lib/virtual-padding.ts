import type { Virtualizer } from "@tanstack/react-virtual";

/**
 * The space a virtual list keeps above and below the rows it draws, so the
 * list is as tall as all its rows; `listTop` is where the list starts inside
 * what scrolls it.
 */
export function virtualPadding<S extends Element | Window, E extends Element>(
  virtualizer: Virtualizer<S, E>,
  listTop: number,
): { paddingTop: number; paddingBottom: number } {
  const rows = virtualizer.getVirtualItems();
  const first = rows[0];
  const last = rows[rows.length - 1];
  return {
    paddingTop: first === undefined ? 0 : first.start - listTop,
    paddingBottom: last === undefined ? 0 : Math.max(0, virtualizer.getTotalSize() - (last.end - listTop)),
  };
}
