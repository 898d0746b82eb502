/*
 * Builds the absolute address of an endpoint from a base address and a relative path. The base has
 * to parse and pass the transport check first; its own query and fragment are then dropped, and
 * the two paths are joined with a single slash.
 */
#include "auth/api_url.h"

#include "common/text_trim.h"

namespace korvane::auth {

bool uses_permitted_transport(const common::Url& url) {
  if (url.scheme == "https") return true;
  if (url.scheme != "http") return false;
  const std::string host = common::host_text(url);
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

std::expected<std::string, DesktopAuthError> build_api_url(std::string_view api_base_url, std::string_view path) {
  auto url = common::parse_url(common::trim_white_space(api_base_url));
  if (!url) return std::unexpected(auth_error("DESKTOP_API_INVALID", "The desktop cloud address is invalid."));
  if (!uses_permitted_transport(*url)) {
    return std::unexpected(auth_error("DESKTOP_API_INSECURE", "The cloud connection must use HTTPS."));
  }
  url->query.reset();
  url->fragment.reset();

  const std::size_t question = path.find('?');
  std::string_view path_part = path.substr(0, question);
  while (path_part.starts_with('/')) path_part.remove_prefix(1);

  std::string base_path = common::serialize_path(*url);
  while (base_path.ends_with('/')) base_path.pop_back();
  common::set_path(*url, base_path + "/" + std::string(path_part));
  if (question != std::string_view::npos) common::set_query(*url, path.substr(question + 1));
  return common::serialize(*url);
}

}  // namespace korvane::auth
