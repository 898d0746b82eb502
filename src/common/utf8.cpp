/*
 * Decodes, encodes, checks, repairs and measures UTF-8 text. Decoding one scalar is the basis of
 * the rest: the loops over a text advance by the length it reports, and a length of 0 marks a
 * malformed sequence. Each loop then chooses its own answer to that: replace the byte, reject the
 * text or count one unit.
 */
#include "common/utf8.h"

#include <cstdint>
#include <cstring>

namespace korvane::common {

// `s` must not be empty, as its first byte is read unchecked.
Utf8Scalar decode_utf8_scalar(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return {b0, 1};
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    return {};
  }
  if (len > s.size()) return {};
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[k]);
    if ((b & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (b & 0x3F);
  }
  // `min` rejects overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes require.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, len};
}

// Does not check the range, so the caller must pass a scalar value. U+20AC becomes E2 82 AC.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string with_replacement_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Scalar scalar = decode_utf8_scalar(text.substr(at));
    if (scalar.length == 0) {
      append_utf8(out, kReplacementCharacter);
      // Moves on one byte only, so a truncated E2 82 yields two replacements, where
      // to_well_formed_utf8 yields one.
      ++at;
    } else {
      out.append(text.substr(at, scalar.length));
      at += scalar.length;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Runs of ASCII, the usual content of identifiers and sealed columns,
    // eight bytes at a time.
    while (i + 8 <= text.size()) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      // A set top bit in any of the eight bytes means non-ASCII; byte order does not matter for
      // this test.
      if ((word & 0x8080808080808080ULL) != 0) break;
      i += 8;
    }
    // The fast loop may have consumed everything, and the decoder needs at least one byte.
    if (i >= text.size()) break;
    const std::size_t len = decode_utf8_scalar(text.substr(i)).length;
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Scalar scalar = decode_utf8_scalar(text.substr(i));
    if (scalar.length == 0) {
      ++units;
      ++i;
      continue;
    }
    // Scalars from 0x10000 up take a surrogate pair in UTF-16, so the four bytes of U+1F600 count
    // as 2.
    units += scalar.code_point >= 0x10000 ? 2 : 1;
    i += scalar.length;
  }
  return units;
}

}  // namespace korvane::common
