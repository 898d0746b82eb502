#include "printer/code_points.h"

#include "common/utf8.h"

namespace korvane::printer {

std::vector<char32_t> decode_code_points(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // A byte that starts no well-formed sequence stands for one U+FFFD.
    const common::Utf8Scalar scalar = common::decode_utf8_scalar(text.substr(at));
    out.push_back(scalar.length == 0 ? common::kReplacementCharacter : scalar.code_point);
    at += scalar.length == 0 ? 1 : scalar.length;
  }
  return out;
}

}  // namespace korvane::printer
