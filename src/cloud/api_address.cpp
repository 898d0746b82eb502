/*
 * Checks the cloud's base address once and joins endpoint paths under it. parse_api_base refuses a
 * bad transport before an ApiBase exists, so api_address needs no check and cannot fail.
 */
#include "cloud/api_address.h"

#include "common/text_trim.h"

namespace korvane::cloud {

bool uses_permitted_transport(const common::Url& url) {
  if (url.scheme == "https") return true;
  if (url.scheme != "http") return false;
  const std::string host = common::host_text(url);
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]";
}

std::expected<ApiBase, ApiBaseError> parse_api_base(std::string_view text) {
  auto url = common::parse_url(common::trim_white_space(text));
  if (!url) return std::unexpected(ApiBaseError::Invalid);
  if (!uses_permitted_transport(*url)) return std::unexpected(ApiBaseError::Insecure);
  url->query.reset();
  url->fragment.reset();
  ApiBase base;
  // The trimmed path is kept beside the URL, whose own path stays as parsed; api_address replaces
  // that one when it joins.
  base.path_ = common::serialize_path(*url);
  while (base.path_.ends_with('/')) base.path_.pop_back();
  base.url_ = std::move(*url);
  return base;
}

std::string api_address(const ApiBase& base, std::string_view path) {
  common::Url url = base.url();
  const std::size_t question = path.find('?');
  std::string_view path_part = path.substr(0, question);
  while (path_part.starts_with('/')) path_part.remove_prefix(1);
  // A base path "/api" and a path "//orders?page=2" give "/api/orders" and the query "page=2"; the
  // empty root path gives "/orders".
  common::set_path(url, base.path() + "/" + std::string(path_part));
  if (question != std::string_view::npos) common::set_query(url, path.substr(question + 1));
  return common::serialize(url);
}

}  // namespace korvane::cloud
