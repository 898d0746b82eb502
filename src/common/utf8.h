#pragma once
#include <cstddef>
#include <string_view>

namespace korvane::common {

// Strict UTF-8 validation (no overlong forms, no surrogates, max U+10FFFF).
[[nodiscard]] bool is_valid_utf8(std::string_view text);

// Number of UTF-16 code units needed for valid UTF-8 `text`.
[[nodiscard]] std::size_t utf16_length(std::string_view text);

}  // namespace korvane::common
