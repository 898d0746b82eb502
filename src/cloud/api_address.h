#pragma once
// The cloud's base address, checked once where the page hands it over, and
// the request addresses joined under it.
#include <expected>
#include <string>
#include <string_view>

#include "common/url.h"

namespace korvane::cloud {

// https, or plain http only to the workstation itself: the host as the URL
// parser serialises it is exactly "localhost", "127.0.0.1" or "[::1]".
[[nodiscard]] bool uses_permitted_transport(const common::Url& url);

enum class ApiBaseError {
  Invalid,   // no absolute URL
  Insecure,  // a transport other than the permitted ones
};

// A checked base address: an absolute URL with a permitted transport, its
// query and fragment dropped and its path without trailing "/". Only
// parse_api_base makes one.
class ApiBase {
 public:
  [[nodiscard]] const common::Url& url() const { return url_; }
  // The base path, without trailing "/" ("" for the origin's root).
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  friend std::expected<ApiBase, ApiBaseError> parse_api_base(std::string_view text);
  common::Url url_;
  std::string path_;
};

// Parses the page's "apiBaseUrl" (white space around it trimmed, Unicode
// blanks included).
[[nodiscard]] std::expected<ApiBase, ApiBaseError> parse_api_base(std::string_view text);

// The absolute address of the endpoint `path` under `base`: leading "/" of
// the path dropped, everything after its first "?" being the query. The path
// is taken as written: identifiers in it must come from encode_path_segment.
[[nodiscard]] std::string api_address(const ApiBase& base, std::string_view path);

}  // namespace korvane::cloud
