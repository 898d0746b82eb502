#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace korvane::operations {

// `text` as one percent-encoded path segment: every byte but ASCII letters,
// digits, "-", ".", "_" and "~" is encoded, so "/", "?", "#" and blanks stay
// inside the segment. nullopt for "." and ".." in any spelling ("%2e",
// "%2E."): the address parser would resolve them and the request would go
// to another endpoint.
[[nodiscard]] std::optional<std::string> encode_path_segment(std::string_view text);

}  // namespace korvane::operations
