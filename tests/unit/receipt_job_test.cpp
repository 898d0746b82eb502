// The ESC/POS bytes of a receipt and the limits checked before printing.
#include <gtest/gtest.h>

#include "printer/receipt_job.h"

namespace korvane::printer {
namespace {

using namespace std::string_literals;

std::string job_of(std::vector<std::string> lines) { return build_receipt_job(lines); }

TEST(ReceiptJob, OneLineIsPreambleLineCrLfAndTrailer) {
  EXPECT_EQ(job_of({"A"}), "\x1B\x40\x1B\x61\x00\x1B\x4D\x00"
                           "A\r\n"
                           "\r\n\r\n\x1D\x56\x42\x00"s);
  EXPECT_EQ(job_of({"A"}).size(), 19u);
  EXPECT_EQ(job_of({""}), std::string(RECEIPT_PREAMBLE) + "\r\n" + std::string(RECEIPT_TRAILER));
}

TEST(ReceiptJob, SubstitutesThenConvertsEachCharacterToOneByte) {
  struct Case {
    std::string line;
    std::string printed;
  };
  const Case cases[] = {
      {"Total \u20A65,000 \u2013 paid\u2026", "Total NGN 5,000 - paid..."},
      {"\u2014\u2212\u2018q\u2019\u201Cw\u201D 2\u00D73", "--'q'\"w\" 2x3"},
      {"caf\u00E9", "caf?"},
      {"\U0001F600", "?"},               // one character outside the BMP, one byte
      {"a\tb", "a b"},
      {"a\nb", "a?b"},                   // an embedded line feed never starts a line
      {"a\rb\x7F" "c\x01", "a?b?c?"},
      {" ~", " ~"},
      {"\u00A0\u202F", "??"},            // no-break spaces are not ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(to_receipt_ascii(apply_receipt_substitutions(c.line)), c.printed) << c.line;
    EXPECT_EQ(job_of({c.line}), std::string(RECEIPT_PREAMBLE) + c.printed + "\r\n" + std::string(RECEIPT_TRAILER));
  }
}

TEST(ReceiptJob, SubstitutionsApplyInOrderToEveryOccurrence) {
  EXPECT_EQ(apply_receipt_substitutions("\u20A6\u20A6"), "NGN NGN ");
  EXPECT_EQ(apply_receipt_substitutions("\u2026\u2026"), "......");
  // Ill-formed bytes (never sent by the page) still give one "?" each.
  EXPECT_EQ(to_receipt_ascii("a\xFF\xC3"), "a??");
}

TEST(ReceiptLimits, LineCountLineLengthAndTotalBytesInThatOrder) {
  const std::string ok = "line";
  struct Case {
    std::vector<std::string> lines;
    std::optional<std::string> error;
  };
  const std::string count = "The receipt must contain between 1 and 500 lines.";
  const std::string length = "A receipt line is too long to print safely.";
  const std::string size = "The receipt is too large to print safely.";
  std::vector<Case> cases{
      {{}, count},
      {std::vector<std::string>(1, ok), std::nullopt},
      {std::vector<std::string>(500, ok), std::nullopt},
      {std::vector<std::string>(501, ok), count},
      // 500 characters of 4 bytes each pass; 501 do not.
      {{[] { std::string s; for (int i = 0; i < 500; ++i) s += "\U0001F600"; return s; }()}, std::nullopt},
      {{[] { std::string s; for (int i = 0; i < 501; ++i) s += "\U0001F600"; return s; }()}, length},
      {{std::string(500, 'x')}, std::nullopt},
      {{std::string(501, 'x')}, length},
      // 100 lines of 500 bytes: exactly 50,000; one byte more is too large.
      {std::vector<std::string>(100, std::string(500, 'x')), std::nullopt},
      {[] { std::vector<std::string> v(100, std::string(500, 'x')); v.push_back("y"); return v; }(), size},
      // The line count is judged before a long line, a long line before the size.
      {[] { std::vector<std::string> v(501, std::string(501, 'x')); return v; }(), count},
      {[] { std::vector<std::string> v(200, std::string(500, 'x')); v.push_back(std::string(501, 'x')); return v; }(),
       length},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto checked = check_receipt_lines(cases[i].lines);
    if (cases[i].error) {
      ASSERT_FALSE(checked) << "case " << i;
      EXPECT_EQ(checked.error(), *cases[i].error) << "case " << i;
    } else {
      EXPECT_TRUE(checked) << "case " << i << ": " << checked.error();
    }
  }
}

TEST(ReceiptJob, NairaSignsMakeTheJobLongerThanItsText) {
  const std::vector<std::string> lines(2, "\u20A6\u20A6");  // 6 bytes each, 8 printed
  const std::string job = build_receipt_job(lines);
  EXPECT_EQ(job.size(), RECEIPT_PREAMBLE.size() + 2 * (8 + 2) + RECEIPT_TRAILER.size());
}

}  // namespace
}  // namespace korvane::printer
