// Turns a printable document section into the 48-column text lines an 80 mm
// thermal printer prints. Every width here is counted as the print job will
// print the text: the backend turns "₦" into "NGN " (4 columns) and "…" into
// "..." (3), and every other character into one byte (a character outside
// the Basic Multilingual Plane, two UTF-16 units, prints as one "?"). So a
// line never runs past the paper's 48 columns.

export const RECEIPT_LINE_WIDTH = 48;
const PAIR_LABEL_WIDTH = 15;
const PAIR_GAP = "  ";
const PAIR_VALUE_WIDTH = RECEIPT_LINE_WIDTH - PAIR_LABEL_WIDTH - PAIR_GAP.length;
const ROW_WIDTHS = [29, 6, 11] as const;
const RULE = "-".repeat(RECEIPT_LINE_WIDTH);

// The print job's own limits (lines, and UTF-8 bytes of all lines together).
const RECEIPT_MAX_LINES = 500;
const RECEIPT_MAX_BYTES = 50_000;
/**
 * The most lines one text of a document wraps to: no more than the job can
 * print. Texts are cut only where the job's limits need it (see fitToJob):
 * a long charge on a small bill prints whole.
 */
export const RECEIPT_TEXT_MAX_LINES = RECEIPT_MAX_LINES;
const ELLIPSIS = "\u2026";

// Columns a character takes once the job has replaced it.
const PRINTED_COLUMNS: Readonly<Record<string, number>> = { "\u20a6": 4, [ELLIPSIS]: 3 };

function columnsOf(character: string): number {
  return PRINTED_COLUMNS[character] ?? 1;
}

/** The number of columns the text takes on paper. */
export function printedWidth(text: string): number {
  let width = 0;
  for (const character of text) width += columnsOf(character);
  return width;
}

function padEndTo(text: string, width: number): string {
  return text + " ".repeat(Math.max(0, width - printedWidth(text)));
}

function padStartTo(text: string, width: number): string {
  return " ".repeat(Math.max(0, width - printedWidth(text))) + text;
}

/**
 * The text cut to at most `maxColumns` printed columns, ending in an
 * ellipsis when it was cut: a cloud text of any length (a 100 KB charge
 * description) still prints, shortened, instead of making the whole
 * document too large for the job.
 */
export function capReceiptText(text: string, maxColumns: number): string {
  if (printedWidth(text) <= maxColumns) return text;
  const room = maxColumns - columnsOf(ELLIPSIS);
  let kept = "";
  let width = 0;
  for (const character of text) {
    if (width + columnsOf(character) > room) break;
    kept += character;
    width += columnsOf(character);
  }
  return kept.trimEnd() + ELLIPSIS;
}

/** Collapses every run of white space (line breaks and no-break spaces included) to one space and trims. */
export function normaliseReceiptText(text: string | null | undefined): string {
  return (text ?? "").replace(/\s+/g, " ").trim();
}

// Cuts a word into pieces of at most `width` printed columns, whole
// characters only (a split surrogate pair would reach the printer as two
// invalid halves).
function cutWord(word: string, width: number): string[] {
  const pieces: string[] = [];
  let piece = "";
  let used = 0;
  for (const character of word) {
    const columns = columnsOf(character);
    if (piece !== "" && used + columns > width) {
      pieces.push(piece);
      piece = "";
      used = 0;
    }
    piece += character;
    used += columns;
  }
  if (piece !== "") pieces.push(piece);
  return pieces;
}

/**
 * Wraps text at spaces into lines of at most `width` printed columns; longer
 * words are cut. A text that needs more than RECEIPT_TEXT_MAX_LINES lines
 * stops there, its last line ending in an ellipsis. Never empty.
 */
export function wrapReceiptText(text: string | null | undefined, width: number = RECEIPT_LINE_WIDTH): string[] {
  const lines = wrapWords(normaliseReceiptText(text), width, RECEIPT_TEXT_MAX_LINES + 1);
  if (lines.length <= RECEIPT_TEXT_MAX_LINES) return lines;
  const kept = lines.slice(0, RECEIPT_TEXT_MAX_LINES);
  const last = kept[RECEIPT_TEXT_MAX_LINES - 1] ?? "";
  const shortened = Array.from(last);
  while (shortened.length > 0 && printedWidth(shortened.join("")) + columnsOf(ELLIPSIS) > width) shortened.pop();
  kept[RECEIPT_TEXT_MAX_LINES - 1] = shortened.join("").trimEnd() + ELLIPSIS;
  return kept;
}

// Wraps up to `limit` lines (the rest of a very long text is never looked at).
function wrapWords(normalised: string, width: number, limit: number): string[] {
  const words = normalised
    .split(" ")
    .filter((word) => word.length > 0);
  if (words.length === 0) return [""];
  const lines: string[] = [];
  let current = "";
  for (const word of words) {
    if (lines.length >= limit) break;
    const wordWidth = printedWidth(word);
    if (wordWidth > width) {
      if (current) lines.push(current);
      lines.push(...cutWord(word, width));
      current = "";
    } else if (!current) {
      current = word;
    } else if (printedWidth(current) + 1 + wordWidth <= width) {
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
    (line) => " ".repeat(Math.max(0, Math.floor((RECEIPT_LINE_WIDTH - printedWidth(line)) / 2))) + line,
  );
}

/** A label left in 15 columns and a value right-aligned in 31, two spaces apart. */
export function receiptPairLines(label: string | null | undefined, value: string | null | undefined): string[] {
  const labels = wrapReceiptText(label, PAIR_LABEL_WIDTH);
  const values = wrapReceiptText(value, PAIR_VALUE_WIDTH);
  const count = Math.max(labels.length, values.length);
  const lines: string[] = [];
  for (let i = 0; i < count; i += 1) {
    lines.push(padEndTo(labels[i] ?? "", PAIR_LABEL_WIDTH) + PAIR_GAP + padStartTo(values[i] ?? "", PAIR_VALUE_WIDTH));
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
        return index === 0 || header ? padEndTo(cell, width) : padStartTo(cell, width);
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

function utf8Bytes(line: string): number {
  let bytes = 0;
  for (const character of line) {
    const code = character.codePointAt(0) ?? 0;
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
  }
  return bytes;
}

function bytesOf(lines: readonly string[]): number {
  let bytes = 0;
  for (const line of lines) bytes += utf8Bytes(line);
  return bytes;
}

// Keeps the document within the job's limits, and only a document that
// would not fit is cut: its heading, meta and table print as far as the job
// allows, then one ellipsis line stands for the rest, and the totals and
// footer always print. Only a tail that alone does not fit is cut at the end.
function fitToJob(body: string[], tail: string[]): string[] {
  const all = [...body, ...tail];
  if (all.length <= RECEIPT_MAX_LINES && bytesOf(all) <= RECEIPT_MAX_BYTES) return all;
  let lines = tail.length + 1;
  let bytes = bytesOf(tail) + utf8Bytes(ELLIPSIS);
  let kept = 0;
  for (const line of body) {
    const lineBytes = utf8Bytes(line);
    if (lines + 1 > RECEIPT_MAX_LINES || bytes + lineBytes > RECEIPT_MAX_BYTES) break;
    lines += 1;
    bytes += lineBytes;
    kept += 1;
  }
  const fitted = [...body.slice(0, kept), ELLIPSIS, ...tail];
  while (fitted.length > RECEIPT_MAX_LINES || bytesOf(fitted) > RECEIPT_MAX_BYTES) fitted.splice(-2, 1);
  return fitted;
}

/**
 * The section's text lines in the fixed order heading, warning, meta, table,
 * totals, footer (whatever the page order), with no two empty lines in a row,
 * within the print job's limits (see fitToJob).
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
  const body = lines.splice(0);

  for (const total of Array.from(section.querySelectorAll(".receipt-total"))) {
    const [label, value] = [total.children[0], total.children[1]];
    lines.push(RULE, ...receiptPairLines(label ? textOf(label) : "Total", textOf(value)));
  }

  const footer = section.querySelector(".receipt-footer");
  if (footer) {
    lines.push("", ...centreReceiptText(leadingText(footer)));
    for (const child of Array.from(footer.children)) lines.push(...centreReceiptText(child.textContent));
  }

  const fitted = fitToJob(body, lines);
  return fitted.filter((line, index) => !(line === "" && index > 0 && fitted[index - 1] === ""));
}
