#include "common/json_surrogates.h"

#include <array>
#include <optional>

#include "common/utf8.h"

namespace korvane::common {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// The four lower-case hex digits of the replacement character, as they
// overwrite the digits of a lone surrogate's escape.
constexpr std::array<char, 4> kReplacementDigits = {
    kHexDigits[(kReplacementCharacter >> 12) & 0xF], kHexDigits[(kReplacementCharacter >> 8) & 0xF],
    kHexDigits[(kReplacementCharacter >> 4) & 0xF], kHexDigits[kReplacementCharacter & 0xF]};

std::optional<std::uint32_t> hex4(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  std::uint32_t code = 0;
  for (std::size_t k = at; k < at + 4; ++k) {
    const char c = text[k];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    code = code * 16 + digit;
  }
  return code;
}

bool is_high_surrogate(std::uint32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

// The backslash of the next lone-surrogate escape at or after `from`, which
// is not inside an escape. Each backslash found starts an escape that takes
// the character after it, so "\\ud800" (an escaped backslash, then text) is
// not taken for one. Malformed escapes are stepped over: the reader refuses
// them itself.
std::size_t find_lone_surrogate(std::string_view text, std::size_t from) {
  for (std::size_t at = text.find('\\', from); at != std::string_view::npos; at = text.find('\\', at)) {
    if (at + 1 >= text.size()) break;
    if (text[at + 1] != 'u') {
      at += 2;
      continue;
    }
    const auto code = hex4(text, at + 2);
    if (!code) {
      at += 2;
      continue;
    }
    if (is_low_surrogate(*code)) return at;
    if (is_high_surrogate(*code)) {
      const bool paired = at + 8 <= text.size() && text[at + 6] == '\\' && text[at + 7] == 'u' &&
                          hex4(text, at + 8).transform(is_low_surrogate).value_or(false);
      if (!paired) return at;
      at += 12;
      continue;
    }
    at += 6;
  }
  return std::string_view::npos;
}

}  // namespace

bool has_lone_surrogate_escape(std::string_view json_text) {
  return find_lone_surrogate(json_text, 0) != std::string_view::npos;
}

std::size_t replace_lone_surrogate_escapes(std::string& json_text) {
  std::size_t replaced = 0;
  for (std::size_t at = find_lone_surrogate(json_text, 0); at != std::string_view::npos;
       at = find_lone_surrogate(json_text, at + 6)) {
    json_text.replace(at + 2, kReplacementDigits.size(), kReplacementDigits.data(), kReplacementDigits.size());
    ++replaced;
  }
  return replaced;
}

}  // namespace korvane::common
