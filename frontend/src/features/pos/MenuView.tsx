import { Plus, RefreshCw, Search } from "lucide-react";
import { useVirtualizer } from "@tanstack/react-virtual";
import {
  memo,
  useCallback,
  useDeferredValue,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type CSSProperties,
  type ReactNode,
} from "react";
import { Badge } from "../../components/ui/Badge";
import { Button } from "../../components/ui/Button";
import { Input } from "../../components/ui/Input";
import { mergeClassNames } from "../../lib/merge-class-names";
import { cartQuantity, isSoldOut, toNumber, type Cart } from "./cart";
import type { PosMenuItem } from "./cart";
import type { PosBootstrap, PosOutlet } from "./pos-commands";
import { categoryColourStyle, moneyText, numberText } from "./pos-format";
import { virtualPadding } from "../../lib/virtual-padding";

export interface MenuViewProps {
  outlet: PosOutlet;
  bootstrap: PosBootstrap | null;
  fromCache: boolean;
  loading: boolean;
  error: ReactNode;
  notice: ReactNode;
  search: string;
  category: string;
  cart: Cart;
  currency: string;
  onSearch: (text: string) => void;
  onCategory: (id: string) => void;
  onRefresh: () => void;
  onAdd: (item: PosMenuItem) => void;
}

const TILE_COLOURS =
  "bg-[var(--tile-bg)] text-[var(--tile-fg)] dark:bg-[var(--tile-bg-dark)] dark:text-[var(--tile-fg-dark)]";

/** The items a search and a category choose, in catalogue order. */
export function visibleItems(bootstrap: PosBootstrap | null, category: string, search: string) {
  const needle = search.trim().toLowerCase();
  return (bootstrap?.categories ?? []).flatMap((entry, index) =>
    category === "ALL" || category === entry.id
      ? entry.items.filter((item) => item.name.toLowerCase().includes(needle)).map((item) => ({ item, colour: index }))
      : [],
  );
}

export function MenuView(props: MenuViewProps) {
  const { outlet, bootstrap, fromCache, loading, error, notice, search, category, cart, currency } = props;
  const categories = bootstrap?.categories ?? [];
  const allCount = categories.reduce((sum, entry) => sum + entry.items.length, 0);
  // The field shows each key at once; the tiles follow the deferred text.
  const tileSearch = useDeferredValue(search);
  const items = useMemo(() => visibleItems(bootstrap, category, tileSearch), [bootstrap, category, tileSearch]);
  // Tiles keep one add handler for the life of the view, so a tile redraws
  // only when its own item or count changes.
  const onAdd = useRef(props.onAdd);
  onAdd.current = props.onAdd;
  const add = useCallback((item: PosMenuItem) => onAdd.current(item), []);
  const destination = outlet === "BAR" ? "Order → Bar" : "Order → Kitchen";

  return (
    <section aria-label="Menu" className="flex flex-col gap-4">
      <header className="flex flex-wrap items-end gap-3">
        <div className="mr-auto">
          <p className="text-xs font-semibold tracking-wide uppercase opacity-70">Menu</p>
          <h2 className="text-xl font-semibold">{outlet === "BAR" ? "Build bar orders" : "Build restaurant orders"}</h2>
        </div>
        {fromCache ? <Badge variant="warning">Offline menu</Badge> : <Badge variant="success">Live menu</Badge>}
        <Button variant="outline" size="icon" className="size-11" aria-label="Refresh menu" disabled={loading} onClick={props.onRefresh}>
          <RefreshCw className={mergeClassNames(loading && "animate-spin")} aria-hidden="true" />
        </Button>
      </header>
      {error != null && (
        <p role="alert" className="rounded-lg bg-[#fff0ef] px-4 py-3 text-sm font-medium text-[#a62c24]">
          {error}
        </p>
      )}
      {notice != null && (
        <p role="status" className="rounded-lg bg-[#e8f5ee] px-4 py-3 text-sm font-medium text-[#187047]">
          {notice}
        </p>
      )}
      <label className="relative block">
        <Search className="pointer-events-none absolute top-1/2 left-3 size-5 -translate-y-1/2 opacity-60" aria-hidden="true" />
        <Input
          className="h-12 bg-white pl-10 text-base dark:bg-white/5"
          placeholder={outlet === "BAR" ? "Search bar drinks" : "Search food or drink"}
          aria-label={outlet === "BAR" ? "Search bar drinks" : "Search food or drink"}
          value={search}
          onChange={(event) => props.onSearch(event.target.value)}
        />
      </label>
      {/* Without a catalogue nothing is counted: the error line says why. */}
      {bootstrap !== null && (
        <>
          <div role="group" aria-label="Categories" className="grid grid-cols-2 gap-2 md:grid-cols-4">
            <button
              type="button"
              aria-pressed={category === "ALL"}
              onClick={() => props.onCategory("ALL")}
              className={mergeClassNames(
                "flex min-h-16 flex-col items-start justify-center rounded-xl border px-3 py-2 text-left",
                category === "ALL" ? "border-[#0b2a3d] bg-[#0b2a3d] text-white" : "border-black/10 bg-white dark:border-white/10 dark:bg-white/5",
              )}
            >
              <span className="font-semibold">All items</span>
              <span className="text-xs opacity-75">{allCount} item{allCount === 1 ? "" : "s"}</span>
            </button>
            {categories.map((entry, index) => (
              <button
                key={entry.id}
                type="button"
                aria-pressed={category === entry.id}
                onClick={() => props.onCategory(entry.id)}
                style={categoryColourStyle(index) as CSSProperties}
                className={mergeClassNames(
                  "flex min-h-16 flex-col items-start justify-center rounded-xl border-2 px-3 py-2 text-left",
                  TILE_COLOURS,
                  category === entry.id ? "border-[#d97824]" : "border-transparent",
                )}
              >
                <span className="max-w-full font-semibold wrap-anywhere">
                  <bdi>{entry.name}</bdi>
                </span>
                <span className="text-xs opacity-75">{entry.items.length} item{entry.items.length === 1 ? "" : "s"}</span>
              </button>
            ))}
          </div>
          <MenuGrid items={items} cart={cart} currency={currency} destination={destination} onAdd={add} />
        </>
      )}
    </section>
  );
}

// The grid shows two tiles a row, four from the medium width up (as its classes say).
const FOUR_COLUMNS = "(min-width: 48rem)";
function subscribeToWidth(onChange: () => void) {
  const query = typeof window.matchMedia === "function" ? window.matchMedia(FOUR_COLUMNS) : null;
  query?.addEventListener("change", onChange);
  return () => query?.removeEventListener("change", onChange);
}
const columnsNow = () => (typeof window.matchMedia === "function" && window.matchMedia(FOUR_COLUMNS).matches ? 4 : 2);

// A tile is at least 8rem high, most are a little more; rows are measured once drawn.
const ESTIMATED_ROW_HEIGHT = 140;
const ROW_GAP = 12;
const ROWS_BEYOND_VIEW = 3;

/** The nearest ancestor that scrolls its content on its own. */
function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let parent = element.parentElement; parent !== null; parent = parent.parentElement) {
    const overflow = getComputedStyle(parent).overflowY;
    if (overflow === "auto" || overflow === "scroll") return parent;
  }
  return null;
}

interface MenuGridProps {
  items: Array<{ item: PosMenuItem; colour: number }>;
  cart: Cart;
  currency: string;
  destination: string;
  onAdd: (item: PosMenuItem) => void;
}

/**
 * The menu's tiles, in rows: only the rows near the view of the menu's
 * scrolling column are in the document, the rest are kept as padding.
 */
function MenuGrid({ items, cart, currency, destination, onAdd }: MenuGridProps) {
  const listRef = useRef<HTMLUListElement>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [listTop, setListTop] = useState(0);
  const columns = useSyncExternalStore(subscribeToWidth, columnsNow, () => 2);
  // Where the grid starts inside the scrolling column; the search, notices and categories above it move it.
  // Measured after every render on purpose (what moves it is not state of
  // this grid); it sets state only when something changed, so it settles.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const list = listRef.current;
    if (list === null) return;
    const found = scroller ?? scrollingAncestor(list);
    if (found !== scroller) setScroller(found);
    if (found === null) return;
    const top = list.getBoundingClientRect().top - found.getBoundingClientRect().top + found.scrollTop;
    if (top !== listTop) setListTop(top);
  });
  const rowCount = Math.ceil(items.length / columns);
  const virtualizer = useVirtualizer({
    count: rowCount,
    getScrollElement: () => scroller,
    estimateSize: () => ESTIMATED_ROW_HEIGHT,
    gap: ROW_GAP,
    overscan: ROWS_BEYOND_VIEW,
    scrollMargin: listTop,
    initialRect: { width: 0, height: typeof window === "undefined" ? 0 : window.innerHeight },
    useFlushSync: false,
  });
  const rows = virtualizer.getVirtualItems();
  const { paddingTop, paddingBottom } = virtualPadding(virtualizer, listTop);
  return (
    <ul ref={listRef} aria-label="Menu items" className="grid grid-cols-2 gap-3 md:grid-cols-4" style={{ paddingTop, paddingBottom }}>
      {rows.flatMap((row) =>
        items.slice(row.index * columns, (row.index + 1) * columns).map(({ item, colour }, offset) => (
          <MenuTile
            // One item may be listed in two categories: the pair stays unique.
            key={`${colour}:${item.id}`}
            item={item}
            colour={colour}
            inCart={cartQuantity(cart, item.id)}
            currency={currency}
            destination={destination}
            onAdd={onAdd}
            rowRef={offset === 0 ? virtualizer.measureElement : undefined}
            rowIndex={offset === 0 ? row.index : undefined}
          />
        )),
      )}
    </ul>
  );
}

interface MenuTileProps {
  item: PosMenuItem;
  colour: number;
  inCart: number;
  currency: string;
  destination: string;
  onAdd: (item: PosMenuItem) => void;
  /** On a row's first tile: where the grid measures the row. */
  rowRef?: ((element: Element | null) => void) | undefined;
  rowIndex?: number | undefined;
}

const MenuTile = memo(function MenuTile({ item, colour, inCart, currency, destination, onAdd, rowRef, rowIndex }: MenuTileProps) {
  const soldOut = isSoldOut(item);
  return (
    <li ref={rowRef} data-index={rowIndex}>
      <button
        type="button"
        disabled={soldOut}
        onClick={() => onAdd(item)}
        aria-label={`${item.name}, ${moneyText(currency, toNumber(item.price))}`}
        style={categoryColourStyle(colour) as CSSProperties}
        className="relative flex h-full min-h-32 w-full flex-col gap-1 overflow-hidden rounded-xl border border-black/10 bg-white p-3 pt-4 text-left shadow-xs transition active:scale-[0.98] disabled:opacity-45 dark:border-white/10 dark:bg-white/5"
      >
        <span aria-hidden="true" className={mergeClassNames("absolute inset-x-0 top-0 h-1.5", TILE_COLOURS)} />
        <span className="flex items-center justify-between gap-1">
          <span className="truncate text-[0.7rem] font-medium whitespace-nowrap opacity-60">{destination}</span>
          {inCart > 0 ? (
            <span className="flex size-7 items-center justify-center rounded-full bg-[#d97824] text-sm font-bold text-white">
              {numberText(inCart)}
            </span>
          ) : (
            <Plus className="size-4 shrink-0 opacity-60" aria-hidden="true" />
          )}
        </span>
        <span className="line-clamp-2 text-base leading-snug font-semibold wrap-anywhere">
          <bdi>{item.name}</bdi>
        </span>
        <span className="mt-auto text-sm font-medium">
          <bdi>{moneyText(currency, toNumber(item.price))}</bdi>
        </span>
        {item.stockControlled && (
          <span className={mergeClassNames("text-xs", soldOut ? "font-semibold text-[#a62c24]" : "opacity-70")}>
            {soldOut ? "Out of stock" : `${numberText(toNumber(item.availableQuantity))} available`}
          </span>
        )}
      </button>
    </li>
  );
});
