/*
 * Checks a receipt's size and turns its lines into one byte string of printer commands and ASCII
 * text. Substitution has to run before the ASCII conversion, which would turn the same symbols
 * into question marks. The builder tests no limits itself, so callers run the size check first.
 */
#include "printer/receipt_job.h"

#include "printer/code_points.h"

namespace korvane::printer {

namespace {

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement is not scanned again for the
  // same pattern. The pattern must not be empty, or the loop would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

std::string apply_receipt_substitutions(std::string_view line) {
  std::string text(line);
  for (const auto& [from, to] : RECEIPT_SUBSTITUTIONS) replace_all(text, from, to);
  return text;
}

std::string to_receipt_ascii(std::string_view line) {
  std::string bytes;
  const std::vector<char32_t> characters = decode_code_points(line);
  bytes.reserve(characters.size());
  for (const char32_t c : characters) {
    if (c == U'\t') {
      bytes += ' ';
    } else if (c >= 0x20 && c <= 0x7E) {
      bytes += static_cast<char>(c);
    } else {
      bytes += '?';
    }
  }
  return bytes;
}

std::expected<void, std::string> check_receipt_lines(const std::vector<std::string>& lines) {
  if (lines.empty() || lines.size() > RECEIPT_MAX_LINES) {
    return std::unexpected("The receipt must contain between 1 and 500 lines.");
  }
  for (const std::string& line : lines) {
    if (decode_code_points(line).size() > RECEIPT_LINE_MAX_CHARS) {
      return std::unexpected("A receipt line is too long to print safely.");
    }
  }
  std::size_t total = 0;
  for (const std::string& line : lines) total += line.size();
  if (total > RECEIPT_MAX_BYTES) return std::unexpected("The receipt is too large to print safely.");
  return {};
}

std::string build_receipt_job(const std::vector<std::string>& lines) {
  std::size_t total = 0;
  for (const std::string& line : lines) total += line.size();
  std::string job;
  // Two bytes per line cover CR LF. The sum is an estimate: a naira sign grows from 3 bytes to the
  // 4 of "NGN ", and the string then grows as needed.
  job.reserve(2 * lines.size() + total + RECEIPT_PREAMBLE.size() + RECEIPT_TRAILER.size());
  job += RECEIPT_PREAMBLE;
  for (const std::string& line : lines) {
    job += to_receipt_ascii(apply_receipt_substitutions(line));
    job += "\r\n";
  }
  job += RECEIPT_TRAILER;
  return job;
}

}  // namespace korvane::printer
