#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::common {

// U+FFFD REPLACEMENT CHARACTER: what stands for a piece of text that is not
// a character (an ill-formed UTF-8 byte, a lone UTF-16 surrogate), so the
// rest of the text is kept instead of being refused as a whole.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One UTF-8 sequence at the start of non-empty `text`: its code point and
// its length in bytes. Length 0 when the bytes there are not a well-formed
// sequence (overlong, a surrogate, past U+10FFFF, or cut short).
struct Utf8Scalar {
  char32_t code_point = 0;
  std::size_t length = 0;
};
[[nodiscard]] Utf8Scalar decode_utf8_scalar(std::string_view text);

// Appends a scalar value (not a surrogate, at most U+10FFFF) as UTF-8.
void append_utf8(std::string& out, char32_t code_point);

// Strict UTF-8 validation (no overlong forms, no surrogates, max U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// `text` with every byte that starts no well-formed sequence replaced by one
// U+FFFD, so it can be written as JSON.
[[nodiscard]] std::string with_replacement_characters(std::string_view text);

// Number of UTF-16 code units needed for valid UTF-8 `text`.
[[nodiscard]] std::size_t utf16_length(std::string_view text);

}  // namespace korvane::common
