#pragma once
// How the hotel-operations commands reach the cloud: the signed-in session's
// authorised request, one call per request.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/cloud_call.h"
#include "auth/desktop_auth_error.h"

namespace korvane::operations {

using OperationsCloud = auth::CloudCaller;

using CloudValue = std::expected<nlohmann::json, auth::DesktopAuthError>;

// The reply read as a value, for the bodies that look inside it or store it.
[[nodiscard]] CloudValue get_value(const OperationsCloud& cloud, std::string_view path);
[[nodiscard]] CloudValue post_value(const OperationsCloud& cloud, std::string_view path, const nlohmann::json& body);

// No reply at all (whole code, case-sensitive): the only failure that falls
// back to the cache or the queue.
[[nodiscard]] bool is_unreachable(const auth::DesktopAuthError& error);

}  // namespace korvane::operations
