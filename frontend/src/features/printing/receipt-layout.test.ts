import { describe, expect, it } from "vitest";
import {
  RECEIPT_TEXT_MAX_LINES,
  capReceiptText,
  centreReceiptText,
  normaliseReceiptText,
  receiptPairLines,
  receiptRowLines,
  printedWidth,
  receiptSectionToLines,
  wrapReceiptText,
} from "./receipt-layout";

// The line as the print job sends it (the backend's substitutions), for
// counting the columns it takes on paper.
function asPrinted(line: string): string {
  return Array.from(line.replaceAll("\u20a6", "NGN ").replaceAll("\u2026", "..."))
    .map((character) => (character.codePointAt(0)! > 0x7e ? "?" : character))
    .join("");
}

const RULE = "-".repeat(48);

function section(html: string): HTMLElement {
  const element = document.createElement("section");
  element.innerHTML = html;
  return element;
}

describe("receipt text layout", () => {
  it("normalises every run of white space, no-break spaces included", () => {
    expect(normaliseReceiptText(undefined)).toBe("");
    expect(normaliseReceiptText("  a\n\tb\u00a0\u202fc  ")).toBe("a b c");
  });

  it.each([
    ["an empty text", "", [""]],
    ["an all-space text", "  \n ", [""]],
    ["a word of exactly 48", "w".repeat(48), ["w".repeat(48)]],
    ["two words of 24 (49 with their space)", `${"a".repeat(24)} ${"b".repeat(24)}`, ["a".repeat(24), "b".repeat(24)]],
    ["a 100-character word", "x".repeat(100), ["x".repeat(48), "x".repeat(48), "x".repeat(4)]],
    ["a long word after short ones", `ab cd ${"y".repeat(50)} ef`, ["ab cd", "y".repeat(48), "yy", "ef"]],
  ])("wraps %s at 48", (_why, text, lines) => {
    expect(wrapReceiptText(text)).toEqual(lines);
  });

  it("never cuts a long word between the halves of a surrogate pair, and counts such a character as the one column it prints", () => {
    const word = `${"a".repeat(47)}😀${"b".repeat(10)}`;
    expect(wrapReceiptText(word)).toEqual([`${"a".repeat(47)}😀`, "b".repeat(10)]);
    const emoji = "😀".repeat(60);
    const pieces = wrapReceiptText(emoji);
    expect(pieces.join("")).toBe(emoji);
    expect(pieces.map((piece) => printedWidth(piece))).toEqual([48, 12]);
    for (const piece of pieces) {
      expect(piece).not.toMatch(/[\ud800-\udbff]$/);
      expect(piece).not.toMatch(/^[\udc00-\udfff]/);
    }
  });

  it("measures every line as printed, so none passes 48 columns after the job's substitutions", () => {
    const guest = `₦ ${"Ọláńrewájú ".repeat(3)}₦₦₦₦₦₦₦₦₦₦ total₦5,000… paid…`;
    const lines = [
      ...wrapReceiptText(`${"₦".repeat(30)}`),
      ...wrapReceiptText(guest),
      ...centreReceiptText(guest),
      ...receiptPairLines("Balance ₦₦₦₦₦", `₦${"9".repeat(40)} …`),
      ...receiptRowLines([`${"₦".repeat(10)} rice…`, "₦₦", `₦${"1".repeat(12)}`]),
      ...receiptRowLines(["Item ₦", "Qty", "Amount…"], true),
    ];
    for (const line of lines) expect(asPrinted(line).length).toBeLessThanOrEqual(48);
    // Twelve naira signs are 48 printed columns: one full line.
    expect(wrapReceiptText("₦".repeat(13))).toEqual(["₦".repeat(12), "₦"]);
    // A pair and a full row still fill the paper exactly.
    expect(asPrinted(receiptPairLines("Total", "₦5,000")[0]!)).toHaveLength(48);
    expect(asPrinted(receiptRowLines(["Tea", "1", "₦500"])[0]!)).toHaveLength(48);
  });

  it.each([
    ["spaced words", "Minibar ".repeat(20_000), 48],
    ["one endless word", "x".repeat(100_000), 48],
    ["a narrow column", "Laundry ".repeat(12_500), 15],
    ["naira signs", "₦".repeat(5_000), 31],
  ])("cuts a text of %s longer than the job's lines there, with an ellipsis", (_why, long, width) => {
    const lines = wrapReceiptText(long, width);
    expect(lines).toHaveLength(RECEIPT_TEXT_MAX_LINES);
    expect(lines.at(-1)!.endsWith("…")).toBe(true);
    for (const line of lines) expect(printedWidth(line)).toBeLessThanOrEqual(width);
    expect(wrapReceiptText(long.slice(0, 40), width).at(-1)).not.toMatch(/…$/);
  });

  it("caps a text to its columns with an ellipsis", () => {
    expect(capReceiptText("short", 48)).toBe("short");
    expect(capReceiptText("₦".repeat(10), 12)).toBe("₦₦…");
    expect(capReceiptText("abc def ghi", 8)).toBe("abc d…");
  });

  it("centres lines with the floor of the spare columns in front and nothing after", () => {
    expect(centreReceiptText("c".repeat(20))).toEqual([" ".repeat(14) + "c".repeat(20)]);
    expect(centreReceiptText("c".repeat(47))).toEqual(["c".repeat(47)]);
    expect(centreReceiptText("abc")).toEqual([" ".repeat(22) + "abc"]);
  });

  it("lays a pair out as a 15-column label and a right-aligned 31-column value", () => {
    expect(receiptPairLines("Reference", "POS-1")).toEqual([`${"Reference".padEnd(15)}  ${"POS-1".padStart(31)}`]);
    const lines = receiptPairLines("Expected stay total", "NGN 1,000");
    expect(lines).toEqual([
      `${"Expected stay".padEnd(15)}  ${"NGN 1,000".padStart(31)}`,
      `${"total".padEnd(15)}  ${"".padStart(31)}`,
    ]);
    for (const line of lines) expect(line).toHaveLength(48);
  });

  it("prints two-cell rows as pairs, header included, and three-cell rows in 29/6/11 columns", () => {
    expect(receiptRowLines(["Description", "Amount"], true)).toEqual(receiptPairLines("Description", "Amount"));
    expect(receiptRowLines(["Only"])).toEqual(receiptPairLines("Only", ""));
    expect(receiptRowLines(["Item", "Qty", "Amount"], true)).toEqual([
      `${"Item".padEnd(29)} ${"Qty".padEnd(6)} ${"Amount".padEnd(11)}`,
    ]);
    expect(receiptRowLines(["Jollof rice", "2", "7,000", "ignored"])).toEqual([
      `${"Jollof rice".padEnd(29)} ${"2".padStart(6)} ${"7,000".padStart(11)}`,
    ]);
    const tall = receiptRowLines([`${"a".repeat(20)} ${"b".repeat(20)}`, "1", "1"]);
    expect(tall).toEqual([
      `${"a".repeat(20).padEnd(29)} ${"1".padStart(6)} ${"1".padStart(11)}`,
      `${"b".repeat(20).padEnd(29)} ${"".padStart(6)} ${"".padStart(11)}`,
    ]);
  });
});

describe("section to lines", () => {
  it("gives no lines for a section without any part", () => {
    expect(receiptSectionToLines(section("<p>nothing printable</p>"))).toEqual([]);
  });

  it("collects the parts in fixed order whatever the page order", () => {
    const lines = receiptSectionToLines(
      section(`
        <div class="receipt-footer">Thanks.<div>Line two</div></div>
        <div class="receipt-total"><span>Total</span><span>NGN 5</span></div>
        <table><thead><tr><th>Item</th><th>Qty</th><th>Amount</th></tr></thead>
          <tbody><tr><td>Tea</td><td>1</td><td>5</td></tr></tbody></table>
        <dl class="receipt-meta"><div><dt>Reference</dt><dd>R-1</dd></div></dl>
        <div class="receipt-warning">FIRST</div><div class="receipt-warning">SECOND</div>
        <div class="receipt-heading"><strong>Hotel</strong><span>Title</span></div>`),
    );
    expect(lines).toEqual([
      ...centreReceiptText("Hotel"),
      ...centreReceiptText("Title"),
      RULE,
      ...centreReceiptText("FIRST"),
      RULE,
      RULE,
      ...receiptPairLines("Reference", "R-1"),
      RULE,
      ...receiptRowLines(["Item", "Qty", "Amount"], true),
      RULE,
      ...receiptRowLines(["Tea", "1", "5"]),
      RULE,
      ...receiptPairLines("Total", "NGN 5"),
      "",
      ...centreReceiptText("Thanks."),
      ...centreReceiptText("Line two"),
    ]);
  });

  it("labels a total without a label element Total and prints meta and totals with two rules between", () => {
    const lines = receiptSectionToLines(
      section(`<dl class="receipt-meta"><div><dt>Guest</dt><dd>Ama</dd></div></dl><div class="receipt-total"></div>`),
    );
    expect(lines).toEqual([RULE, ...receiptPairLines("Guest", "Ama"), RULE, RULE, ...receiptPairLines("Total", "")]);
  });

  it("keeps a document with a 100 KB charge description and hundreds of rows within the job's limits", () => {
    const rows = [
      `<tr><td>${"Laundry ".repeat(12_500)}</td><td>NGN 1</td></tr>`,
      ...Array.from({ length: 600 }, (_, i) => `<tr><td>Charge ${i} ₦</td><td>₦${i}</td></tr>`),
    ].join("");
    const lines = receiptSectionToLines(
      section(`<div class="receipt-heading"><strong>Hotel</strong></div>
        <table><thead><tr><th>Description</th><th>Amount</th></tr></thead><tbody>${rows}</tbody></table>
        <div class="receipt-total"><span>Balance due</span><span>₦ 9,000</span></div>
        <div class="receipt-footer">Thanks.<div>Powered by Tavorendiquist</div></div>`),
    );
    expect(lines.length).toBeLessThanOrEqual(500);
    expect(new TextEncoder().encode(lines.join("")).length).toBeLessThanOrEqual(50_000);
    // The long description prints as far as the job allows, one ellipsis line
    // stands for the rest, and the totals and footer always print.
    expect(lines.filter((line) => line.includes("Laundry")).length).toBeGreaterThan(400);
    expect(lines.some((line) => line.includes("Charge 0"))).toBe(false);
    expect(lines).toContain("…");
    expect(lines).toEqual(expect.arrayContaining([...receiptPairLines("Balance due", "₦ 9,000"), ...centreReceiptText("Powered by Tavorendiquist")]));
    expect(lines.at(-1)).toBe(centreReceiptText("Powered by Tavorendiquist")[0]);
    for (const line of lines) expect(asPrinted(line).length).toBeLessThanOrEqual(48);
  });

  it("prints a 150-character charge of a small bill whole", () => {
    const charge = "Laundry and pressing for two suits, three shirts and a linen dress, returned folded on hangers the next morning with express delivery to room 412.";
    expect(charge.length).toBeGreaterThanOrEqual(140);
    const lines = receiptSectionToLines(
      section(`<table><thead><tr><th>Description</th><th>Amount</th></tr></thead>
        <tbody><tr><td>${charge}</td><td>NGN 18,500</td></tr></tbody></table>
        <div class="receipt-total"><span>Balance due</span><span>NGN 18,500</span></div>`),
    );
    const labels = lines.slice(receiptPairLines("Description", "Amount").length + 1, -receiptPairLines("Balance due", "x").length - 1);
    expect(labels.length).toBeGreaterThan(10);
    expect(labels.map((line) => line.slice(0, 15).trim()).join(" ")).toBe(charge);
    expect(lines).not.toContain("…");
  });

  it("starts a footer-only section with its empty line and centres empty parts as padding", () => {
    const lines = receiptSectionToLines(section(`<div class="receipt-footer"><div></div><div>End</div></div>`));
    expect(lines).toEqual(["", " ".repeat(24), " ".repeat(24), ...centreReceiptText("End")]);
  });
});
