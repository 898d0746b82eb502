/**
 * Calendar-day rules shared by the operational screens. A date-only text
 * ("2026-12-17") names a calendar day, not an instant: reading it as UTC
 * midnight would move it to the previous day west of UTC. Night counts are
 * taken between day keys, so a clock change (a 23- or 25-hour day) never adds
 * or removes a night.
 */

const DATE_ONLY = /^(\d{4})-(\d{2})-(\d{2})$/;
const MS_PER_DAY = 86_400_000;

export function isDateOnly(text: string): boolean {
  return DATE_ONLY.test(text);
}

const pad = (value: number, width = 2) => String(value).padStart(width, "0");

/** The workstation's local calendar day of an instant, as YYYY-MM-DD. */
export function localDayKey(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** A day key as the workstation's local midnight of that day. */
export function localMidnight(dayKey: string): Date {
  const match = DATE_ONLY.exec(dayKey);
  if (match === null) return new Date(Number.NaN);
  return new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
}

/**
 * A date text as a moment: a date-only text is the local midnight that starts
 * its day, anything else is read as an instant. Unreadable gives null.
 */
export function parseDayOrInstant(text: string): Date | null {
  const date = isDateOnly(text) ? localMidnight(text) : new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** The local calendar day a date text falls on; a date-only text is its own day. */
export function dayKeyOf(text: string): string {
  if (isDateOnly(text)) return text;
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? "" : localDayKey(date);
}

// One formatter per zone: the overview reads the day of every reservation.
const zonedDayFormats = new Map<string | undefined, Intl.DateTimeFormat>();
function zonedDayFormat(timeZone: string | undefined): Intl.DateTimeFormat {
  let format = zonedDayFormats.get(timeZone);
  if (format === undefined) {
    format = new Intl.DateTimeFormat("en-CA", { timeZone, year: "numeric", month: "2-digit", day: "2-digit" });
    zonedDayFormats.set(timeZone, format);
  }
  return format;
}

/**
 * The same wall-clock reading as `date` in the workstation's zone, placed in
 * UTC: a formatter made once with the zone "UTC" then shows the local day and
 * time of any instant, whatever zone the workstation is set to at the time.
 */
export function localWallClockInUtc(date: Date): Date {
  const moved = new Date(0);
  // setUTCFullYear, unlike Date.UTC, keeps the years 0 to 99 as they are.
  moved.setUTCFullYear(date.getFullYear(), date.getMonth(), date.getDate());
  moved.setUTCHours(date.getHours(), date.getMinutes(), date.getSeconds(), 0);
  return moved;
}

/**
 * The calendar day of a date or date text in a named time zone (undefined:
 * the workstation's); a date-only text is its own day.
 */
export function zonedDayKey(value: Date | string, timeZone: string | undefined): string {
  if (typeof value === "string" && isDateOnly(value)) return value;
  const date = typeof value === "string" ? new Date(value) : value;
  if (Number.isNaN(date.getTime())) return "";
  const parts = zonedDayFormat(timeZone).formatToParts(date);
  const part = (type: string) => parts.find((entry) => entry.type === type)?.value ?? "";
  return `${part("year")}-${part("month")}-${part("day")}`;
}

function dayNumber(dayKey: string): number {
  const match = DATE_ONLY.exec(dayKey);
  if (match === null) return Number.NaN;
  return Date.UTC(Number(match[1]), Number(match[2]) - 1, Number(match[3])) / MS_PER_DAY;
}

/** Whole calendar days from one day key to another (negative when earlier). */
export function daysBetween(fromKey: string, toKey: string): number {
  return dayNumber(toKey) - dayNumber(fromKey);
}

/** The day key a number of days after another. */
export function addDays(dayKey: string, days: number): string {
  const date = new Date((dayNumber(dayKey) + days) * MS_PER_DAY);
  return `${pad(date.getUTCFullYear(), 4)}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
}

/** Nights of a stay: calendar days from arrival to departure, at least 1. */
export function nightsBetween(arrival: string, departure: string): number {
  const nights = daysBetween(dayKeyOf(arrival), dayKeyOf(departure));
  return Number.isFinite(nights) ? Math.max(1, nights) : 1;
}
