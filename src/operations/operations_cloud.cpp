/*
 * Sends the hotel-operations requests through the shared authorised cloud calls. The text forms
 * each wrap their call in `send`, which reads the base address and builds the caller from the
 * database and vault. The value forms run a text form and pass its whole answer, failure included,
 * to cloud_value.
 */
#include "operations/operations_cloud.h"

#include "auth/cloud_error.h"

namespace korvane::operations {

namespace {

// Takes the request as a callable so that the address check stands in one place; with an unusable
// address the callable is not run and nothing is sent.
template <typename Send>
auth::CloudAnswer send(const OperationsCloud& cloud, Send send_request) {
  auto api = auth::read_api_base(cloud.api_base_url);
  if (!api) return std::unexpected(std::move(api.error()));
  return send_request(auth::CloudCaller{cloud.database, cloud.vault, *api});
}

}  // namespace

auth::CloudAnswer get_json(const OperationsCloud& cloud, std::string_view path) {
  return send(cloud, [&](const auth::CloudCaller& caller) { return auth::cloud_get(caller, path); });
}

auth::CloudAnswer post_json(const OperationsCloud& cloud, std::string_view path, const nlohmann::json& body) {
  return send(cloud, [&](const auth::CloudCaller& caller) { return auth::cloud_post(caller, path, body); });
}

auth::CloudAnswer patch_json(const OperationsCloud& cloud, std::string_view path, const nlohmann::json& body) {
  return send(cloud, [&](const auth::CloudCaller& caller) { return auth::cloud_patch(caller, path, body); });
}

CloudValue get_value(const OperationsCloud& cloud, std::string_view path) {
  return auth::cloud_value(get_json(cloud, path));
}

CloudValue post_value(const OperationsCloud& cloud, std::string_view path, const nlohmann::json& body) {
  return auth::cloud_value(post_json(cloud, path, body));
}

bool is_unreachable(const auth::DesktopAuthError& error) { return error.code == auth::kCloudUnreachableCode; }

}  // namespace korvane::operations
