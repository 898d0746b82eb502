#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace korvane::common {

// A fresh version-4 UUID in its 36-character lower-case hyphenated form, or
// nullopt when the system's random generator fails.
[[nodiscard]] std::optional<std::string> new_uuid_v4();

// True when `text` is a UUID in the 8-4-4-4-12 hexadecimal form (either case).
[[nodiscard]] bool is_uuid(std::string_view text);

}  // namespace korvane::common
