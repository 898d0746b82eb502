#include "cloud/path_segment.h"

namespace korvane::cloud {

namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

void append_encoded(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0f]);
    }
  }
}

// "." or "%2e"/"%2E" at the front of `text`: how many bytes it takes, or 0.
std::size_t dot_at(std::string_view text) {
  if (text.starts_with('.')) return 1;
  if (text.size() >= 3 && text[0] == '%' && text[1] == '2' && (text[2] == 'e' || text[2] == 'E')) return 3;
  return 0;
}

// One or two dots, each written plainly or percent-encoded, and nothing else:
// what the URL parser treats as a single- or double-dot segment.
bool is_dot_segment(std::string_view text) {
  for (int dots = 0; dots < 2; ++dots) {
    const std::size_t taken = dot_at(text);
    if (taken == 0) return false;
    text.remove_prefix(taken);
    if (text.empty()) return true;
  }
  return false;
}

}  // namespace

std::expected<std::string, PathSegmentError> encode_path_segment(std::string_view identifier) {
  if (identifier.empty()) return std::unexpected(PathSegmentError::Empty);
  if (is_dot_segment(identifier)) return std::unexpected(PathSegmentError::DotSegment);
  std::string encoded;
  encoded.reserve(identifier.size());
  append_encoded(encoded, identifier);
  return encoded;
}

std::string query_string(std::initializer_list<QueryParameter> parameters) {
  std::string query;
  for (const QueryParameter& parameter : parameters) {
    if (!query.empty()) query.push_back('&');
    append_encoded(query, parameter.name);
    query.push_back('=');
    append_encoded(query, parameter.value);
  }
  return query;
}

}  // namespace korvane::cloud
