#pragma once
// Identifiers placed into a request path and query parameters.
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace korvane::cloud {

enum class PathSegmentError {
  Empty,       // would join its neighbours ("orders//void")
  DotSegment,  // ".", ".." or a percent-encoded spelling of them
};

// `identifier` as one path segment: every byte but the unreserved ones
// (letters, digits, "-", ".", "_", "~") percent-encoded, so "/", "?" and "#"
// stay inside it. Refused when empty, and when it is "." or ".." in any
// spelling ("%2e", ".%2E", "%2e%2e", ...): the URL rules would resolve it and
// send the request to another endpoint. Each caller maps the refusal to its
// own "invalid" error.
[[nodiscard]] std::expected<std::string, PathSegmentError> encode_path_segment(std::string_view identifier);

struct QueryParameter {
  std::string_view name;
  std::string_view value;
};

// "name=value&name=value" in the given order, names and values encoded like
// path segments (a space as "%20"), for the text after "?" in a path given to
// api_address.
[[nodiscard]] std::string query_string(std::initializer_list<QueryParameter> parameters);

}  // namespace korvane::cloud
