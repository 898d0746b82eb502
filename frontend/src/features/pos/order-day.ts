export { INVALID_ORDER_DATE_MESSAGE, orderHistoryDayRange } from "./pos-commands";

/** The local calendar day of a moment as year-month-day, as a date field holds it. */
export function localDateInputValue(date: Date = new Date()): string {
  return new Date(date.getTime() - date.getTimezoneOffset() * 60_000).toISOString().slice(0, 10);
}
