#pragma once
#include <cstddef>
#include <string_view>

namespace korvane::common {

// The longest identifier the page may pass back to the cloud, in bytes. The
// cloud's identifiers are UUIDs (45 characters in their longest written
// form) or short codes; this leaves room for either and keeps a page's
// megabytes of text out of requests and the outbox.
inline constexpr std::size_t kLongestCloudIdentifier = 128;

// True when `text` holds a C0 control character (U+0000 to U+001F) or U+007F.
[[nodiscard]] bool has_control_character(std::string_view text);

// An identifier as the page passes one back: at most kLongestCloudIdentifier
// bytes and no control character. Emptiness is the caller's to judge.
[[nodiscard]] bool is_identifier_text(std::string_view text);

}  // namespace korvane::common
