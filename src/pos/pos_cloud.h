#pragma once
// How the point-of-sale commands reach the cloud: one request for the
// signed-in session, answering the reply as checked JSON text or the request
// layer's error.
#include <expected>
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/cloud_call.h"
#include "auth/desktop_auth_error.h"
#include "cloud/cloud_client.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::pos {

using PosCloudAnswer = auth::CloudAnswer;

// `path` is relative to the base address; `body` is null for a GET.
using PosCloudSender =
    std::function<PosCloudAnswer(cloud::HttpMethod method, std::string_view path, const nlohmann::json* body)>;

// The session's cloud at the page's `api_base_url`. The address is checked
// when the first request is about to go, so the commands' own checks (order,
// session, permission) come first and an address that is not accepted is a
// failure of the request like any other (an order turns into a conflict, the
// outlet cache is not served). The references must outlive the sender.
[[nodiscard]] PosCloudSender session_pos_sender(database::Database& database, platform::CredentialVault& vault,
                                                std::string_view api_base_url);

}  // namespace korvane::pos
