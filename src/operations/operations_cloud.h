#pragma once
// How the hotel-operations commands reach the cloud: the signed-in session's
// authorised request, one call per request.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/desktop_auth_error.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::operations {

struct OperationsCloud {
  database::Database& database;
  platform::CredentialVault& vault;
  std::string_view api_base_url;
};

using CloudAnswer = std::expected<nlohmann::json, auth::DesktopAuthError>;

[[nodiscard]] CloudAnswer cloud_get(const OperationsCloud& cloud, std::string_view path);
[[nodiscard]] CloudAnswer cloud_post(const OperationsCloud& cloud, std::string_view path, const nlohmann::json& body);
[[nodiscard]] CloudAnswer cloud_patch(const OperationsCloud& cloud, std::string_view path, const nlohmann::json& body);

[[nodiscard]] bool is_unreachable(const auth::DesktopAuthError& error);

}  // namespace korvane::operations
