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

function currencyFormat(currency: string): Intl.NumberFormat | null {
  let format = currencyFormats.get(currency);
  if (format === undefined) {
    try {
      format = new Intl.NumberFormat(undefined, { style: "currency", currency, maximumFractionDigits: 2 });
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
  plainAmountFormat ??= new Intl.NumberFormat(undefined, { maximumFractionDigits: 2 });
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
