#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace korvane::printer {

// The code points of UTF-8 `text`; every byte that does not begin a
// well-formed sequence stands for one U+FFFD. Text from the page is always
// well formed; names from the spooler may not be.
[[nodiscard]] std::vector<char32_t> decode_code_points(std::string_view text);

}  // namespace korvane::printer
