#pragma once
#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::printer {

// Limits of one receipt, all tested before anything reaches the spooler.
inline constexpr std::size_t PRINTER_NAME_MAX_CHARS = 260;   // code points, before trimming
inline constexpr std::size_t RECEIPT_MAX_LINES = 500;
inline constexpr std::size_t RECEIPT_LINE_MAX_CHARS = 500;   // code points of one line as received
inline constexpr std::size_t RECEIPT_MAX_BYTES = 50'000;     // UTF-8 bytes of all lines as received

// ESC @ (initialise), ESC a 0 (left alignment), ESC M 0 (font A).
inline constexpr std::string_view RECEIPT_PREAMBLE{"\x1B\x40\x1B\x61\x00\x1B\x4D\x00", 8};
// Two empty lines, then GS V 66 0: feed to the cutter and cut partly.
inline constexpr std::string_view RECEIPT_TRAILER{"\x0D\x0A\x0D\x0A\x1D\x56\x42\x00", 8};

// The characters the layout uses that an 80 mm printer's default code page
// lacks, with their ASCII look-alikes, in the order they apply.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 10> RECEIPT_SUBSTITUTIONS{{
    {"\u20A6", "NGN "},  // naira sign
    {"\u2013", "-"},     // en dash
    {"\u2014", "-"},     // em dash
    {"\u2212", "-"},     // minus sign
    {"\u2018", "'"},
    {"\u2019", "'"},
    {"\u201C", "\""},
    {"\u201D", "\""},
    {"\u00D7", "x"},     // multiplication sign
    {"\u2026", "..."},   // horizontal ellipsis
}};

// Every RECEIPT_SUBSTITUTIONS entry applied in turn, each replacing every occurrence.
[[nodiscard]] std::string apply_receipt_substitutions(std::string_view line);

// One byte per code point: tab becomes a space, U+0020..U+007E stay, every
// other character (controls, CR and LF included, U+007F and above) becomes "?".
[[nodiscard]] std::string to_receipt_ascii(std::string_view line);

// The size checks in their order: line count, then the first over-long line,
// then the total bytes. The error is the sentence the page shows.
[[nodiscard]] std::expected<void, std::string> check_receipt_lines(const std::vector<std::string>& lines);

// The whole raw job: preamble, each line substituted and converted followed by
// CR LF, trailer.
[[nodiscard]] std::string build_receipt_job(const std::vector<std::string>& lines);

}  // namespace korvane::printer
