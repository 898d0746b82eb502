/*
 * Encodes text byte by byte into one URL path segment, after refusing text that a URL parser would
 * take as a dot segment.
 */
#include "operations/path_segment.h"

namespace korvane::operations {

namespace {

bool is_unreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// A segment the URL rules read as "." or "..": dots, each possibly written
// as "%2e" in either case.
bool is_dot_segment(std::string_view text) {
  std::size_t dots = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '.') {
      ++at;
    } else if (text.size() - at >= 3 && text[at] == '%' && text[at + 1] == '2' &&
               (text[at + 2] == 'e' || text[at + 2] == 'E')) {
      at += 3;
    } else {
      return false;
    }
    ++dots;
  }
  // ".%2E" counts two dots and is refused; "..." counts three and is an ordinary name. Empty text
  // counts none, so it encodes to an empty segment.
  return dots == 1 || dots == 2;
}

}  // namespace

std::optional<std::string> encode_path_segment(std::string_view text) {
  if (is_dot_segment(text)) return std::nullopt;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string segment;
  segment.reserve(text.size());
  for (const char c : text) {
    // A plain char may be negative, and shifting it would index outside kHex. Byte 0xC3 gives 0xC
    // and 0x3, written "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte)) {
      segment.push_back(c);
    } else {
      // "%" is encoded too: "a%2Fb" becomes "a%252Fb", so callers pass text that is not yet
      // encoded.
      segment.push_back('%');
      segment.push_back(kHex[byte >> 4]);
      segment.push_back(kHex[byte & 0x0F]);
    }
  }
  return segment;
}

}  // namespace korvane::operations
