// Three places: the most any currency has (a dinar's fils), so no amount is shown rounded.
const NUMBER_FORMAT = new Intl.NumberFormat(undefined, { maximumFractionDigits: 3 });

/** A sum as the screens show it: the currency, a blank and the locale's grouping. */
export function moneyText(currency: string, amount: number): string {
  return `${currency} ${NUMBER_FORMAT.format(amount)}`;
}

export function numberText(value: number): string {
  return NUMBER_FORMAT.format(value);
}

/** "PARTLY_PAID" reads "Partly Paid". */
export function statusTitle(status: string): string {
  return status
    .replaceAll("_", " ")
    .toLowerCase()
    .replace(/\b\p{L}/gu, (letter) => letter.toUpperCase());
}

export const DEFAULT_CURRENCY = "NGN";

/** The eight category colours: light background and text, dark background and text. */
export const CATEGORY_TILE_COLOURS = [
  ["#dceced", "#17343f", "#263b3d", "#d9eeee"],
  ["#eadcf0", "#493052", "#3a2d3f", "#eadcf0"],
  ["#d9e8f2", "#19394d", "#263a47", "#d9e8f2"],
  ["#e0e1f4", "#303454", "#303247", "#e0e1f4"],
  ["#f1d9e4", "#573044", "#462d39", "#f1d9e4"],
  ["#e8dfe0", "#493536", "#3b3031", "#eadfe0"],
  ["#f0d8dc", "#5a3037", "#472c31", "#f0d8dc"],
  ["#d9ece6", "#23453c", "#263d37", "#d9ece6"],
] as const;

/** CSS variables a tile reads for its colours in either theme. */
export function categoryColourStyle(index: number): Record<string, string> {
  const [lightBackground, lightText, darkBackground, darkText] = CATEGORY_TILE_COLOURS[index % CATEGORY_TILE_COLOURS.length]!;
  return {
    "--tile-bg": lightBackground,
    "--tile-fg": lightText,
    "--tile-bg-dark": darkBackground,
    "--tile-fg-dark": darkText,
  };
}

export const SELECT_CLASSES =
  "h-11 w-full rounded-lg border border-black/15 bg-white px-3 text-sm dark:border-white/15 dark:bg-[#101820]";
