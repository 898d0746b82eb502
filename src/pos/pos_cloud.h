#pragma once
// How the point-of-sale commands reach the cloud: one request for the
// signed-in session, answering the reply's JSON or the request layer's
// error. Tests hand in their own sender.
#include <expected>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/cloud_client.h"
#include "auth/desktop_auth_error.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::pos {

using PosCloudAnswer = std::expected<nlohmann::json, auth::DesktopAuthError>;

// `path` is relative to the base address; `body` is null for a GET.
using PosCloudSender =
    std::function<PosCloudAnswer(auth::HttpMethod method, std::string_view path, const nlohmann::json* body)>;

// The authorised request layer for `api_base_url`; the references must
// outlive the sender.
[[nodiscard]] PosCloudSender authorized_pos_sender(database::Database& database, platform::CredentialVault& vault,
                                                   std::string_view api_base_url);

}  // namespace korvane::pos
