#pragma once
// How the hotel-operations commands reach the cloud: the signed-in session's
// authorised request, one call per request.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/cloud_call.h"
#include "auth/desktop_auth_error.h"

namespace korvane::operations {

// The base address travels as the page gave it and is checked by each
// request, after the command's own checks: a command refused for its
// profile or permission says so whatever the address, and a change queued
// before its request meets an unusable address is kept as a conflict.
struct OperationsCloud {
  database::Database& database;
  platform::CredentialVault& vault;
  std::string_view api_base_url;
};

using CloudValue = std::expected<nlohmann::json, auth::DesktopAuthError>;

// The reply as checked JSON text; an unusable base address fails like any
// other request failure (DESKTOP_API_INVALID, DESKTOP_API_INSECURE).
[[nodiscard]] auth::CloudAnswer get_json(const OperationsCloud& cloud, std::string_view path);
[[nodiscard]] auth::CloudAnswer post_json(const OperationsCloud& cloud, std::string_view path,
                                          const nlohmann::json& body);
[[nodiscard]] auth::CloudAnswer patch_json(const OperationsCloud& cloud, std::string_view path,
                                           const nlohmann::json& body);

// The reply read as a value, for the bodies that look inside it or store it.
[[nodiscard]] CloudValue get_value(const OperationsCloud& cloud, std::string_view path);
[[nodiscard]] CloudValue post_value(const OperationsCloud& cloud, std::string_view path, const nlohmann::json& body);

// No reply at all (whole code, case-sensitive): the only failure that falls
// back to the cache or the queue.
[[nodiscard]] bool is_unreachable(const auth::DesktopAuthError& error);

}  // namespace korvane::operations
