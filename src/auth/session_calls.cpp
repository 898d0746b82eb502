/*
 * Carries the refresh token to the cloud for a refresh or a logout, both through one helper that
 * posts with a single cookie. Each call checks the address before the token is put into a request.
 * A refresh then takes its reply in order: status, cookies, body; a fault at one step ends it, so
 * a caller gets the session and its tokens together or neither.
 */
#include "auth/session_calls.h"

#include "cloud/workstation_cloud.h"
#include "crypto/secure_bytes.h"

namespace korvane::auth {

namespace {

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

// A POST without a body, carrying only the refresh cookie.
std::optional<cloud::CloudReply> post_with_refresh_cookie(cloud::CloudClient& client, std::string address,
                                                   std::string_view refresh_token) {
  auto cookie = cloud::cookie_header_value(kRefreshCookie, refresh_token);
  // A token that cannot form a cookie header looks the same as no reply, so a refresh reports it
  // as CloudUnreachable.
  if (!cookie) return std::nullopt;
  cloud::CloudRequest request{cloud::HttpMethod::Post, std::move(address), std::move(cookie), std::nullopt};
  auto reply = cloud::send_cloud_request(client, request);
  // Wiped before the reply is looked at, so the copy in the request is cleared whether or not the
  // send succeeded.
  crypto::wipe(*request.cookie);
  if (!reply) return std::nullopt;
  return std::move(*reply);
}

}  // namespace

CloudApiError read_api_error(const cloud::CloudReply& reply) {
  std::optional<std::string_view> body;
  if (reply.body) body = *reply.body;
  return api_error_from_reply(reply.status, body);
}

std::optional<ApiSession> read_session_response(const cloud::CloudReply& reply) {
  if (!reply.body) return std::nullopt;
  return parse_api_session(*reply.body);
}

std::expected<RefreshedSession, CloudRequestError> refresh_cloud_session(cloud::CloudClient& client,
                                                                         const cloud::ApiBase& api,
                                                                         std::string_view refresh_token) {
  if (!cloud::is_workstation_cloud(api)) return std::unexpected(CloudInvalidResponse{});
  auto reply = post_with_refresh_cookie(client, cloud::api_address(api, "auth/refresh"), refresh_token);
  if (!reply) return std::unexpected(CloudUnreachable{});
  if (!is_success(reply->status)) return std::unexpected(read_api_error(*reply));
  auto tokens = read_session_cookies(reply->headers);
  // Comes after the tokens are copied out, since wiping first would leave nothing to read; it runs
  // even when a cookie was missing.
  cloud::wipe_header_values(reply->headers);
  if (!tokens) return std::unexpected(CloudInvalidResponse{});
  auto session = read_session_response(*reply);
  if (!session) return std::unexpected(CloudInvalidResponse{});
  return RefreshedSession{std::move(*session), std::move(*tokens)};
}

void logout_cloud_session(cloud::CloudClient& client, const cloud::ApiBase& api, std::string_view refresh_token) {
  if (!cloud::is_workstation_cloud(api)) return;
  (void)post_with_refresh_cookie(client, cloud::api_address(api, "auth/logout"), refresh_token);
}

}  // namespace korvane::auth
