/** Label of the last completed replay, in the user's locale and time zone. */
export function formatLastSync(value: string | null): string {
  if (value === null || value === "") return "Not synced yet";
  const time = new Date(value);
  if (Number.isNaN(time.getTime())) return "Sync time unavailable";
  return new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" }).format(time);
}

/**
 * "POS_ORDER_CREATE" gives "pos order create". The lower-casing ignores the
 * locale on purpose: under a Turkish locale "I" would become a dotless "ı"
 * and the English labels would come out misspelt.
 */
export function formatOperationType(value: string): string {
  return value.replaceAll("_", " ").toLowerCase();
}
