// Turns a printable document section into the 48-column text lines an 80 mm
// thermal printer prints. Every length here is the web view's string length
// (UTF-16 code units); the backend turns the text into printer bytes.

export const RECEIPT_LINE_WIDTH = 48;
const PAIR_LABEL_WIDTH = 15;
const PAIR_GAP = "  ";
const PAIR_VALUE_WIDTH = RECEIPT_LINE_WIDTH - PAIR_LABEL_WIDTH - PAIR_GAP.length;
const ROW_WIDTHS = [29, 6, 11] as const;
const RULE = "-".repeat(RECEIPT_LINE_WIDTH);

/** Collapses every run of white space (line breaks and no-break spaces included) to one space and trims. */
export function normaliseReceiptText(text: string | null | undefined): string {
  return (text ?? "").replace(/\s+/g, " ").trim();
}

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

// Cuts a word into pieces of `width` units; a piece never ends between the
// two halves of a surrogate pair (a split character would reach the printer
// as two invalid halves), so such a piece is one unit shorter.
function cutWord(word: string, width: number): string[] {
  const pieces: string[] = [];
  let start = 0;
  while (start < word.length) {
    let end = Math.min(start + width, word.length);
    if (end < word.length && end - start > 1 && isHighSurrogate(word.charCodeAt(end - 1))) end -= 1;
    pieces.push(word.slice(start, end));
    start = end;
  }
  return pieces;
}

/** Wraps text at spaces into lines of at most `width`; longer words are cut. Never empty. */
export function wrapReceiptText(text: string | null | undefined, width: number = RECEIPT_LINE_WIDTH): string[] {
  const words = normaliseReceiptText(text)
    .split(" ")
    .filter((word) => word.length > 0);
  if (words.length === 0) return [""];
  const lines: string[] = [];
  let current = "";
  for (const word of words) {
    if (word.length > width) {
      if (current) lines.push(current);
      lines.push(...cutWord(word, width));
      current = "";
    } else if (!current) {
      current = word;
    } else if (current.length + 1 + word.length <= width) {
      current += ` ${word}`;
    } else {
      lines.push(current);
      current = word;
    }
  }
  if (current) lines.push(current);
  return lines;
}

export function centreReceiptText(text: string | null | undefined): string[] {
  return wrapReceiptText(text).map(
    (line) => " ".repeat(Math.floor((RECEIPT_LINE_WIDTH - line.length) / 2)) + line,
  );
}

/** A label left in 15 columns and a value right-aligned in 31, two spaces apart. */
export function receiptPairLines(label: string | null | undefined, value: string | null | undefined): string[] {
  const labels = wrapReceiptText(label, PAIR_LABEL_WIDTH);
  const values = wrapReceiptText(value, PAIR_VALUE_WIDTH);
  const count = Math.max(labels.length, values.length);
  const lines: string[] = [];
  for (let i = 0; i < count; i += 1) {
    lines.push((labels[i] ?? "").padEnd(PAIR_LABEL_WIDTH) + PAIR_GAP + (values[i] ?? "").padStart(PAIR_VALUE_WIDTH));
  }
  return lines;
}

/**
 * A table row: two cells or fewer print as a pair; otherwise the first three
 * cells in columns of 29, 6 and 11. Body rows right-align the last two
 * columns, a header row left-aligns all three.
 */
export function receiptRowLines(cells: readonly string[], header = false): string[] {
  if (cells.length <= 2) return receiptPairLines(cells[0] ?? "", cells[1] ?? "");
  const columns = ROW_WIDTHS.map((width, index) => wrapReceiptText(cells[index], width));
  const count = Math.max(...columns.map((column) => column.length));
  const lines: string[] = [];
  for (let i = 0; i < count; i += 1) {
    lines.push(
      ROW_WIDTHS.map((width, index) => {
        const cell = columns[index]?.[i] ?? "";
        return index === 0 || header ? cell.padEnd(width) : cell.padStart(width);
      }).join(" "),
    );
  }
  return lines;
}

function textOf(element: Element | null | undefined): string {
  return normaliseReceiptText(element?.textContent);
}

// The footer's own text before its first child element.
function leadingText(element: Element): string {
  let text = "";
  for (const node of Array.from(element.childNodes)) {
    if (node.nodeType === Node.ELEMENT_NODE) break;
    if (node.nodeType === Node.TEXT_NODE) text += node.textContent ?? "";
  }
  return text;
}

/**
 * The section's text lines in the fixed order heading, warning, meta, table,
 * totals, footer (whatever the page order), with no two empty lines in a row.
 */
export function receiptSectionToLines(section: Element): string[] {
  const lines: string[] = [];

  const heading = section.querySelector(".receipt-heading");
  if (heading) for (const child of Array.from(heading.children)) lines.push(...centreReceiptText(child.textContent));

  const warning = section.querySelector(".receipt-warning");
  if (warning) lines.push(RULE, ...centreReceiptText(warning.textContent), RULE);

  const meta = section.querySelector(".receipt-meta");
  if (meta) {
    lines.push(RULE);
    for (const row of Array.from(meta.children)) {
      lines.push(...receiptPairLines(row.querySelector("dt")?.textContent, row.querySelector("dd")?.textContent));
    }
    lines.push(RULE);
  }

  const table = section.querySelector("table");
  if (table) {
    const headers = Array.from(table.querySelectorAll("thead th")).map((cell) => textOf(cell));
    if (headers.length > 0) lines.push(...receiptRowLines(headers, true), RULE);
    for (const row of Array.from(table.querySelectorAll("tbody tr"))) {
      lines.push(...receiptRowLines(Array.from(row.querySelectorAll("td")).map((cell) => textOf(cell))));
    }
  }

  for (const total of Array.from(section.querySelectorAll(".receipt-total"))) {
    const [label, value] = [total.children[0], total.children[1]];
    lines.push(RULE, ...receiptPairLines(label ? textOf(label) : "Total", textOf(value)));
  }

  const footer = section.querySelector(".receipt-footer");
  if (footer) {
    lines.push("", ...centreReceiptText(leadingText(footer)));
    for (const child of Array.from(footer.children)) lines.push(...centreReceiptText(child.textContent));
  }

  return lines.filter((line, index) => !(line === "" && index > 0 && lines[index - 1] === ""));
}
