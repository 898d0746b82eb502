import { normaliseReceiptText, RECEIPT_LINE_WIDTH } from "./receipt-layout";

/**
 * The printer test page, sent as it is without the section layout. The date
 * line is normalised like every other printed text: locales put narrow
 * no-break spaces in times, which the printer would print as "?".
 */
export function testPageLines(now: Date = new Date()): string[] {
  const rule = "-".repeat(RECEIPT_LINE_WIDTH);
  return [
    `${" ".repeat(16)}KORVANE HOTEL ERP`,
    rule,
    "Receipt printer test",
    normaliseReceiptText(now.toLocaleString()),
    rule,
    "If this line is clear, printing is ready.",
  ];
}
