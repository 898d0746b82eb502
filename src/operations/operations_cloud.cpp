#include "operations/operations_cloud.h"

#include "auth/authorized_request.h"
#include "auth/cloud_error.h"

namespace korvane::operations {

CloudAnswer cloud_get(const OperationsCloud& cloud, std::string_view path) {
  return auth::get_json(cloud.database, cloud.vault, cloud.api_base_url, path);
}

CloudAnswer cloud_post(const OperationsCloud& cloud, std::string_view path, const nlohmann::json& body) {
  return auth::post_json(cloud.database, cloud.vault, cloud.api_base_url, path, body);
}

CloudAnswer cloud_patch(const OperationsCloud& cloud, std::string_view path, const nlohmann::json& body) {
  return auth::patch_json(cloud.database, cloud.vault, cloud.api_base_url, path, body);
}

bool is_unreachable(const auth::DesktopAuthError& error) { return error.code == auth::kCloudUnreachableCode; }

}  // namespace korvane::operations
