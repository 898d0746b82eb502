#pragma once
#include <string_view>

namespace korvane::common {

// True when `text`, untrimmed, is a UUID in one of its four written forms:
// 32 hexadecimal digits; 8-4-4-4-12 with hyphens (36 characters); that form
// in braces (38); or that form after "urn:uuid:" (45). Digits of either case.
// None of them can spell "." or "..", so a passing text is safe as one path
// segment as it stands.
[[nodiscard]] bool is_uuid_in_any_form(std::string_view text);

}  // namespace korvane::common
