#pragma once
// Pieces of the URL parser shared between its files; not for other callers.
#include <optional>
#include <string>
#include <string_view>

#include "common/url.h"

namespace korvane::common::url_detail {

enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

// Whether `byte` (one byte of UTF-8) is percent-encoded in `set`. Every byte
// of a multi-byte sequence is at or above 0x80, so byte-wise encoding gives the
// same text as encoding code points.
[[nodiscard]] constexpr bool in_encode_set(unsigned char byte, EncodeSet set) {
  if (byte < 0x20 || byte > 0x7E) return true;
  if (set == EncodeSet::C0Control) return false;
  if (set == EncodeSet::Fragment) return byte == ' ' || byte == '"' || byte == '<' || byte == '>' || byte == '`';
  const bool query = byte == ' ' || byte == '"' || byte == '#' || byte == '<' || byte == '>';
  if (set == EncodeSet::Query) return query;
  if (set == EncodeSet::SpecialQuery) return query || byte == '\'';
  const bool path = query || byte == '?' || byte == '^' || byte == '`' || byte == '{' || byte == '}';
  if (set == EncodeSet::Path) return path;
  return path || byte == '/' || byte == ':' || byte == ';' || byte == '=' || byte == '@' ||
         (byte >= '[' && byte <= '^') || byte == '|';
}

inline void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (!in_encode_set(byte, set)) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  out.push_back('%');
  out.push_back(kHex[byte >> 4]);
  out.push_back(kHex[byte & 0x0F]);
}

inline void append_percent_encoded(std::string& out, std::string_view text, EncodeSet set) {
  for (const char c : text) append_percent_encoded(out, static_cast<unsigned char>(c), set);
}

[[nodiscard]] constexpr bool is_ascii_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

[[nodiscard]] constexpr int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

[[nodiscard]] std::string percent_decode(std::string_view text);

// Replaces every ill-formed UTF-8 sequence with U+FFFD, so the parser only
// ever sees scalar values, as the standard assumes.
[[nodiscard]] std::string to_well_formed_utf8(std::string_view text);

// The host parser; `is_opaque` for hosts of non-special schemes.
[[nodiscard]] std::optional<UrlHost> parse_host(std::string_view input, bool is_opaque);

}  // namespace korvane::common::url_detail
