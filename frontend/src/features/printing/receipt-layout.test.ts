import { describe, expect, it } from "vitest";
import {
  centreReceiptText,
  normaliseReceiptText,
  receiptPairLines,
  receiptRowLines,
  receiptSectionToLines,
  wrapReceiptText,
} from "./receipt-layout";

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

  it("never cuts a long word between the halves of a surrogate pair", () => {
    const word = `${"a".repeat(47)}😀${"b".repeat(10)}`;
    const lines = wrapReceiptText(word);
    expect(lines).toEqual(["a".repeat(47), `😀${"b".repeat(10)}`]);
    const emoji = "😀".repeat(30); // 60 units
    const pieces = wrapReceiptText(emoji);
    expect(pieces.join("")).toBe(emoji);
    for (const piece of pieces) {
      expect(piece.length).toBeLessThanOrEqual(48);
      expect(piece).not.toMatch(/[\ud800-\udbff]$/);
      expect(piece).not.toMatch(/^[\udc00-\udfff]/);
    }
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

  it("starts a footer-only section with its empty line and centres empty parts as padding", () => {
    const lines = receiptSectionToLines(section(`<div class="receipt-footer"><div></div><div>End</div></div>`));
    expect(lines).toEqual(["", " ".repeat(24), " ".repeat(24), ...centreReceiptText("End")]);
  });
});
