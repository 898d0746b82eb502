#pragma once
// The only road of feature commands to the cloud: the access token as a
// cookie, a refresh before the first request after start and after a 401,
// shared by concurrent commands, and one resend.
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/cloud_client.h"
#include "auth/desktop_auth_error.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::auth {

// Arrays and objects deeper than this in a reply body do not parse.
inline constexpr std::size_t kCloudBodyMaxDepth = 128;

// Sends `method` to `path` under `api_base_url` with the cached access token
// (refreshing first when there is none) and answers the reply's JSON value.
// `body`, when given, is sent as compact JSON. Blocks the calling worker
// thread, including while another command's refresh runs.
[[nodiscard]] std::expected<nlohmann::json, DesktopAuthError> send_authorized_request(
    database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
    std::string_view path, HttpMethod method, const nlohmann::json* body);

[[nodiscard]] std::expected<nlohmann::json, DesktopAuthError> get_json(database::Database& database,
                                                                      platform::CredentialVault& vault,
                                                                      std::string_view api_base_url,
                                                                      std::string_view path);
[[nodiscard]] std::expected<nlohmann::json, DesktopAuthError> post_json(database::Database& database,
                                                                       platform::CredentialVault& vault,
                                                                       std::string_view api_base_url,
                                                                       std::string_view path,
                                                                       const nlohmann::json& body);
[[nodiscard]] std::expected<nlohmann::json, DesktopAuthError> patch_json(database::Database& database,
                                                                        platform::CredentialVault& vault,
                                                                        std::string_view api_base_url,
                                                                        std::string_view path,
                                                                        const nlohmann::json& body);

// One request with the access cookie; nullopt when no reply was obtained
// (also for a body that cannot be encoded or a token that cannot be a
// header value).
[[nodiscard]] std::optional<CloudReply> send_with_access_token(CloudClient& client, HttpMethod method,
                                                               const std::string& address,
                                                               std::string_view access_token,
                                                               const nlohmann::json* body);

// Under the process-wide single-flight refresh lock: the cached token when
// another command already replaced `failed_token` (or none was given and one
// is cached), else a refresh that saves the new tokens and the profile.
[[nodiscard]] std::expected<std::string, DesktopAuthError> refresh_after_unauthorized(
    database::Database& database, platform::CredentialVault& vault, CloudClient& client,
    std::string_view api_base_url, std::string_view device_id, const std::optional<std::string>& failed_token);

}  // namespace korvane::auth
