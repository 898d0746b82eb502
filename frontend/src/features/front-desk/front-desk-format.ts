import { dayKeyOf, localDayKey, localWallClockInUtc, parseDayOrInstant } from "../operations/calendar-days";

export function fullName(person: { firstName: string; lastName: string }): string {
  return `${person.firstName} ${person.lastName}`;
}

// Building a formatter costs far more than using one, and the lists format
// thousands of dates and sums per reply: each formatter is made once.
let shortDateFormat: Intl.DateTimeFormat | undefined;
const currencyFormats = new Map<string, Intl.NumberFormat | null>();
let plainAmountFormat: Intl.NumberFormat | undefined;

/** Day, short month and year; a date-only text is shown as its own day. */
export function formatShortDate(text: string): string {
  const date = parseDayOrInstant(text);
  if (date === null) return text;
  shortDateFormat ??= new Intl.DateTimeFormat(undefined, { day: "numeric", month: "short", year: "numeric", timeZone: "UTC" });
  return shortDateFormat.format(localWallClockInUtc(date));
}

const MIN_FRACTION_DIGITS = 2;

/**
 * How many digits after the point the currency's amounts carry: its own minor
 * unit (3 for a dinar), never fewer than 2, so no amount is rounded away.
 */
export function currencyFractionDigits(currency: string): number {
  try {
    const own = new Intl.NumberFormat("en", { style: "currency", currency }).resolvedOptions().maximumFractionDigits ?? MIN_FRACTION_DIGITS;
    return Math.max(MIN_FRACTION_DIGITS, own);
  } catch {
    return MIN_FRACTION_DIGITS;
  }
}

function fractionDigitsOf(amount: number): number {
  const text = String(amount);
  const point = text.indexOf(".");
  return point < 0 || text.includes("e") ? 0 : text.length - point - 1;
}

/**
 * The step of an amount field: the currency's smallest unit, or finer when a
 * prefilled amount carries more digits, so the page's own checks never make
 * the clerk round a verified balance.
 */
export function amountStep(currency: string, ...prefilled: number[]): number {
  const digits = Math.max(currencyFractionDigits(currency), ...prefilled.map(fractionDigitsOf));
  return Number(`1e-${digits}`);
}

function currencyFormat(currency: string): Intl.NumberFormat | null {
  let format = currencyFormats.get(currency);
  if (format === undefined) {
    try {
      format = new Intl.NumberFormat(undefined, { style: "currency", currency, maximumFractionDigits: currencyFractionDigits(currency) });
    } catch {
      format = null;
    }
    currencyFormats.set(currency, format);
  }
  return format;
}

/** Whether a date text falls on the workstation's current calendar day. */
export function isToday(text: string, now: Date = new Date()): boolean {
  return dayKeyOf(text) === localDayKey(now);
}

export function formatCurrency(amount: number, currency: string): string {
  const format = currencyFormat(currency);
  if (format !== null) return format.format(amount);
  // A code the locale data does not know still shows the amount.
  plainAmountFormat ??= new Intl.NumberFormat(undefined, { minimumFractionDigits: MIN_FRACTION_DIGITS, maximumFractionDigits: 6 });
  return `${currency} ${plainAmountFormat.format(amount)}`;
}

export const FRONT_DESK_FALLBACK_ERROR = "The front desk action could not be completed.";

export function frontDeskErrorText(error: unknown): string {
  if (error instanceof Error && error.message !== "") return error.message;
  if (typeof error === "object" && error !== null) {
    const message = (error as Record<string, unknown>).message;
    if (typeof message === "string" && message !== "") return message;
  }
  return FRONT_DESK_FALLBACK_ERROR;
}

/** "MAINTENANCE" gives "maintenance", "OUT_OF_ORDER" "out of order"; locale-free lower-casing. */
export function statusText(status: string): string {
  return status.replaceAll("_", " ").toLowerCase();
}
