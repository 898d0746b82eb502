/*
 * Sends a request with the session's access token and renews that token when it is missing or
 * refused. A request takes the cached token or refreshes first, is sent, and after a 401 refreshes
 * and is sent once more. Refreshes run one at a time under a process-wide lock; a session
 * generation noted at their start tells whether the session is still the same when the cloud has
 * answered. Only then are the new tokens and the profile kept.
 */
#include "auth/authorized_request.h"

#include <mutex>

#include "auth/cloud_call.h"
#include "auth/cloud_error.h"
#include "auth/session_calls.h"
#include "auth/session_cookies.h"
#include "auth/session_generation.h"
#include "auth/session_vault.h"
#include "auth/unix_clock.h"
#include "auth/workstation_binding.h"
#include "common/json_reader.h"
#include "common/json_writer.h"
#include "cloud/workstation_cloud.h"
#include "crypto/secure_bytes.h"
#include "database/device_link.h"
#include "database/session_profile_store.h"

namespace korvane::auth {

namespace {

DesktopAuthError invalid_response() { return map_cloud_error(CloudInvalidResponse{}); }

// A refresh failing before the request: whatever became of the refresh, the
// request itself never left. A failing server stays one (the run that met it
// stops rather than turning its changes into conflicts).
DesktopAuthError before_request(DesktopAuthError error) {
  // These two outcomes describe the refresh call. Passed on unchanged, they would read as if the
  // caller's own request might have reached the cloud.
  if (error.delivery == CloudDelivery::Unanswered || error.delivery == CloudDelivery::UnreadableSuccess) {
    error.delivery = CloudDelivery::NotSent;
  }
  return error;
}

// Wipes a token copy when the request is done with it.
struct TokenHolder {
  std::string token;
  ~TokenHolder() { crypto::wipe(token); }
};

// Keeps what a refresh brought: the binding checked, then the new refresh
// token, the access token and the profile. Runs under the generation lock.
std::expected<void, DesktopAuthError> keep_refreshed_session(database::Database& database,
                                                             platform::CredentialVault& vault,
                                                             std::string_view device_id, const DesktopSession& session,
                                                             const SessionTokens& tokens) {
  // Each step returns at its first failure and nothing is rolled back. The binding check therefore
  // comes first: a session it refuses leaves the stored secret, the cached token and the profile
  // as they were.
  if (auto bound = ensure_workstation_property(database, session); !bound) return bound;
  if (auto saved = save_session_secret(vault, device_id, tokens.refresh_token); !saved) return saved;
  set_cached_access_token(tokens.access_token);
  auto now = current_unix_seconds();
  if (!now) return std::unexpected(std::move(now.error()));
  if (auto stored = database::save_session_profile(database, profile_from_session(session, *now)); !stored) {
    return std::unexpected(local_error(std::move(stored.error())));
  }
  return {};
}

// The caller holds the refresh lock. Answers a usable access token, either one already cached or
// one fresh from the cloud.
std::expected<std::string, DesktopAuthError> refresh_locked(database::Database& database,
                                                            platform::CredentialVault& vault, cloud::CloudClient& client,
                                                            const cloud::ApiBase& api,
                                                            std::string_view device_id,
                                                            const std::optional<std::string>& failed_token) {
  // Noted before any token is read, so a sign-out or a new sign-in from here on shows up in the
  // comparison after the cloud call.
  const SessionGeneration noted = note_session_generation();
  // Two requests refused with token A both come here: the first refreshes and caches B, the second
  // finds B, which differs from A, and takes it without spending another refresh token. Without a
  // failed token, whatever is cached will do.
  if (auto cached = cached_access_token(); cached && (!failed_token || *cached != *failed_token)) {
    return std::move(*cached);
  }
  auto refresh_token = load_session_secret(vault, device_id);
  if (!refresh_token) return std::unexpected(std::move(refresh_token.error()));
  // The outer result was a vault that could not be read; the inner one being empty means no secret
  // is stored, so there is nothing to refresh with.
  if (!*refresh_token) return std::unexpected(sign_in_required_error());
  auto refreshed = refresh_cloud_session(client, api, **refresh_token);
  // Wiped before the result is looked at, so the failure return below leaves no copy here either.
  crypto::wipe(**refresh_token);
  if (!refreshed) return std::unexpected(map_cloud_error(std::move(refreshed.error())));

  const DesktopSession session = session_from_api_session(refreshed->session, SessionConnection::Online);
  // Stays empty when the generation has changed; otherwise it holds the outcome of the saving,
  // which may itself be a failure.
  std::optional<std::expected<void, DesktopAuthError>> kept;
  {
    // Comparison and saving share one hold of the lock, so the session cannot change between them.
    // The block ends before the logout below, which keeps the lock from being held across a cloud
    // call.
    SessionGenerationLock held;
    if (held.unchanged_since(noted)) kept = keep_refreshed_session(database, vault, device_id, session, refreshed->tokens);
  }
  if (!kept) {
    // Signed out, or another user signed in, while the cloud answered: the
    // fresh cloud session is nobody's now, so it is ended there as well.
    logout_cloud_session(client, api, refreshed->tokens.refresh_token);
    return std::unexpected(sign_in_required_error());
  }
  if (!*kept) return std::unexpected(std::move(kept->error()));
  return refreshed->tokens.access_token;
}

}  // namespace

DesktopAuthError sign_in_required_error() {
  return auth_error("DESKTOP_AUTH_REQUIRED", "Sign in before using this desktop operation.");
}

// Commands that find their token missing or refused share one refresh.
std::mutex& session_refresh_lock() {
  static std::mutex lock;
  return lock;
}

std::expected<cloud::CloudReply, cloud::NoReply> send_with_access_token(cloud::CloudClient& client,
                                                                       cloud::HttpMethod method,
                                                                       const std::string& address,
                                                                       std::string_view access_token,
                                                                       const nlohmann::json* body) {
  // The body is encoded before the cookie exists, so a body that cannot be encoded returns without
  // a further copy of the token having been made.
  std::optional<std::string> encoded;
  if (body != nullptr) {
    encoded = common::write_json(*body);
    if (!encoded) return std::unexpected(cloud::NoReply::NotSent);
  }
  auto cookie = cloud::cookie_header_value(kAccessCookie, access_token);
  if (!cookie) return std::unexpected(cloud::NoReply::NotSent);
  cloud::CloudRequest request{method, address, std::move(cookie), std::nullopt};
  if (encoded) request.json_body = *encoded;
  auto reply = cloud::send_cloud_request(client, request);
  // The cookie text contains the access token, so it is wiped like the token itself, whether or
  // not a reply came.
  crypto::wipe(*request.cookie);
  return reply;
}

std::expected<std::string, DesktopAuthError> refresh_after_unauthorized(
    database::Database& database, platform::CredentialVault& vault, cloud::CloudClient& client,
    const cloud::ApiBase& api, std::string_view device_id, const std::optional<std::string>& failed_token) {
  // Held until the refresh has ended, its cloud call included. The mutex is not recursive: a
  // caller that already holds it must not come through here.
  std::lock_guard guard(session_refresh_lock());
  return refresh_locked(database, vault, client, api, device_id, failed_token);
}

std::expected<cloud::CloudClient, DesktopAuthError> open_cloud_client(std::string_view device_id) {
  auto client = cloud::build_cloud_client(device_id);
  if (!client) return std::unexpected(auth_error("DESKTOP_CLIENT_ERROR", "The secure cloud client could not be initialized."));
  return std::move(*client);
}

std::expected<common::CheckedJson, DesktopAuthError> send_authorized_request(
    database::Database& database, platform::CredentialVault& vault, const cloud::ApiBase& api,
    std::string_view path, cloud::HttpMethod method, const nlohmann::json* body) {
  auto device_id = database::opened_device_id(database);
  if (!device_id) return std::unexpected(local_error(std::move(device_id.error())));
  auto client = open_cloud_client(*device_id);
  if (!client) return std::unexpected(std::move(client.error()));
  // Whoever built `api`, the session's tokens go to this workstation's cloud only.
  if (!cloud::is_workstation_cloud(api)) return std::unexpected(api_base_error(cloud::ApiBaseError::Invalid));
  const std::string address = cloud::api_address(api, path);

  // Wiped by its destructor on every return below.
  TokenHolder access;
  if (auto cached = cached_access_token()) {
    access.token = std::move(*cached);
  } else {
    // No token has failed yet, so one that another command cached while this one waited for the
    // lock is accepted.
    auto refreshed = refresh_after_unauthorized(database, vault, *client, api, *device_id, std::nullopt);
    if (!refreshed) return std::unexpected(before_request(std::move(refreshed.error())));
    access.token = std::move(*refreshed);
  }

  auto reply = send_with_access_token(*client, method, address, access.token, body);
  if (!reply) return std::unexpected(map_cloud_error(CloudUnreachable{reply.error()}));
  if (reply->status == 401) {
    // Refused unread: the request is sent again after the refresh.
    reply = std::unexpected(cloud::NoReply::NotSent);
    // The refused token goes along, so that only a different cached token counts as already
    // refreshed.
    auto refreshed = refresh_after_unauthorized(database, vault, *client, api, *device_id, access.token);
    if (!refreshed) return std::unexpected(before_request(std::move(refreshed.error())));
    // Wiped before the assignment, which need not clear the old characters.
    crypto::wipe(access.token);
    access.token = std::move(*refreshed);
    // The only resend: a second 401 is not refreshed again but falls through to the error mapping
    // at the end.
    reply = send_with_access_token(*client, method, address, access.token, body);
    if (!reply) return std::unexpected(map_cloud_error(CloudUnreachable{reply.error()}));
  }

  if (reply->status >= 200 && reply->status <= 299) {
    // A success status alone is not enough: a reply without a body, or with one that fails the
    // JSON check, is answered as an invalid response.
    if (!reply->body) return std::unexpected(invalid_response());
    auto checked = common::check_json(std::move(*reply->body), kCloudBodyMaxDepth);
    if (!checked) return std::unexpected(invalid_response());
    return std::move(*checked);
  }
  return std::unexpected(map_cloud_error(read_api_error(*reply)));
}

}  // namespace korvane::auth
