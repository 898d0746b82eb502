#pragma once
// The only road of feature commands to the cloud: the access token as a
// cookie, a refresh before the first request after start and after a 401,
// shared by concurrent commands, and one resend.
#include <cstddef>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cloud/cloud_client.h"
#include "auth/desktop_auth_error.h"
#include "cloud/api_address.h"
#include "common/json_reader.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::auth {

// Arrays and objects deeper than this in a reply body do not parse.
inline constexpr std::size_t kCloudBodyMaxDepth = 128;

// Sends `method` to `path` under `api` with the cached access token
// (refreshing first when there is none, and once more after a 401) and
// answers the reply's body as checked JSON text. `body`, when given, is sent
// as compact JSON. An `api` that is not this workstation's cloud gets
// nothing: DESKTOP_API_INVALID. Blocks the calling worker thread, including while another
// command's refresh runs. Command bodies call it through auth/cloud_call.h.
[[nodiscard]] std::expected<common::CheckedJson, DesktopAuthError> send_authorized_request(
    database::Database& database, platform::CredentialVault& vault, const cloud::ApiBase& api,
    std::string_view path, cloud::HttpMethod method, const nlohmann::json* body);

// The client of this workstation's session requests (its device id in the
// user agent); DESKTOP_CLIENT_ERROR when it cannot be built.
[[nodiscard]] std::expected<cloud::CloudClient, DesktopAuthError> open_cloud_client(std::string_view device_id);

// One request with the access cookie; NoReply when no reply was obtained
// (NotSent also for a body that cannot be encoded or a token that cannot be
// a header value).
[[nodiscard]] std::expected<cloud::CloudReply, cloud::NoReply> send_with_access_token(cloud::CloudClient& client, cloud::HttpMethod method,
                                                               const std::string& address,
                                                               std::string_view access_token,
                                                               const nlohmann::json* body);

// The process-wide single-flight refresh lock, held across a whole token
// refresh, its cloud call included. Whoever spends the refresh token holds
// it: the cloud spends a refresh token at its first use, so a second use
// by another thread would end the session. Taken before every other session
// lock (the order is written down in session_generation.h).
[[nodiscard]] std::mutex& session_refresh_lock();

// DESKTOP_AUTH_REQUIRED, "Sign in before using this desktop operation.": no
// session to refresh, or the session a refresh or restore was for ended (or
// another user's began) while the cloud answered.
[[nodiscard]] DesktopAuthError sign_in_required_error();

// Under the process-wide single-flight refresh lock: the cached token when
// another command already replaced `failed_token` (or none was given and one
// is cached), else a refresh that saves the new tokens and the profile,
// unless the session ended or changed while the cloud answered (see
// session_generation.h): then nothing is saved, the cloud is told to end the
// fresh session, and the answer is sign_in_required_error().
[[nodiscard]] std::expected<std::string, DesktopAuthError> refresh_after_unauthorized(
    database::Database& database, platform::CredentialVault& vault, cloud::CloudClient& client,
    const cloud::ApiBase& api, std::string_view device_id, const std::optional<std::string>& failed_token);

}  // namespace korvane::auth
