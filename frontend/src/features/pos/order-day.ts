export const INVALID_ORDER_DATE_MESSAGE = "Choose a valid order date.";

/** The local calendar day of a moment as year-month-day, as a date field holds it. */
export function localDateInputValue(date: Date = new Date()): string {
  return new Date(date.getTime() - date.getTimezoneOffset() * 60_000).toISOString().slice(0, 10);
}

/**
 * The instants that bound one local calendar day, as UTC texts: its local
 * midnight and the next day's, so a day with a clock change spans 23 or 25 hours.
 */
export function orderHistoryDayRange(day: string): { from: string; to: string } {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) throw new Error(INVALID_ORDER_DATE_MESSAGE);
  const [year, month, date] = [Number(match[1]), Number(match[2]) - 1, Number(match[3])];
  const start = new Date(year, month, date);
  // Reject days the calendar does not have (2026-02-30 would roll into March).
  if (start.getFullYear() !== year || start.getMonth() !== month || start.getDate() !== date) {
    throw new Error(INVALID_ORDER_DATE_MESSAGE);
  }
  const end = new Date(year, month, date + 1);
  return { from: start.toISOString(), to: end.toISOString() };
}
