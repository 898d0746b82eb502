#include "operations/operations_cloud.h"

#include "auth/cloud_error.h"

namespace korvane::operations {

CloudValue get_value(const OperationsCloud& cloud, std::string_view path) {
  return auth::cloud_value(auth::cloud_get(cloud, path));
}

CloudValue post_value(const OperationsCloud& cloud, std::string_view path, const nlohmann::json& body) {
  return auth::cloud_value(auth::cloud_post(cloud, path, body));
}

bool is_unreachable(const auth::DesktopAuthError& error) { return error.code == auth::kCloudUnreachableCode; }

}  // namespace korvane::operations
