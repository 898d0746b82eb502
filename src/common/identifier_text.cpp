/*
 * Judges identifier text byte by byte, on size and control characters alone, without decoding
 * UTF-8.
 */
#include "common/identifier_text.h"

#include <algorithm>

namespace korvane::common {

bool has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

bool is_identifier_text(std::string_view text) {
  return text.size() <= kLongestCloudIdentifier && !has_control_character(text);
}

}  // namespace korvane::common
