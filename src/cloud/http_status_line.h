#pragma once
#include <string_view>

namespace korvane::cloud {

// True for the first line of a reply head ("HTTP/1.1 200 OK"), which libcurl
// hands to header callbacks like any other header line.
[[nodiscard]] inline bool is_status_line(std::string_view line) { return line.starts_with("HTTP/"); }

// The three-digit status code of a status line; 0 when it has none.
[[nodiscard]] long status_code_of(std::string_view status_line);

}  // namespace korvane::cloud
