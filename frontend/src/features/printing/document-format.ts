// Numbers and dates on printed documents, in the web view's locale.

/** A number or a number written as text, as the cloud sends amounts. */
export type NumberLike = number | string;

export function toAmount(value: NumberLike | null | undefined): number {
  const amount = typeof value === "number" ? value : Number(value ?? 0);
  return Number.isFinite(amount) ? amount : 0;
}

export function formatNumber(value: NumberLike | null | undefined): string {
  return toAmount(value).toLocaleString();
}

export function formatMoney(currency: string, value: NumberLike | null | undefined): string {
  return `${currency} ${formatNumber(value)}`;
}

/** A time stamp in the locale's date and time; a text that is not one prints unchanged. */
export function formatDateTime(value: string | Date): string {
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? String(value) : date.toLocaleString();
}

/** A calendar date as day, short month and year; a text that is not a date prints unchanged. */
export function formatCalendarDate(value: string): string {
  // A bare date is a day of the hotel's calendar, not midnight UTC.
  const bare = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  const date = bare ? new Date(Number(bare[1]), Number(bare[2]) - 1, Number(bare[3])) : new Date(value);
  if (Number.isNaN(date.getTime())) return value;
  return date.toLocaleDateString(undefined, { day: "numeric", month: "short", year: "numeric" });
}
