#include "auth/session_calls.h"

#include "auth/api_url.h"
#include "crypto/secure_bytes.h"

namespace korvane::auth {

namespace {

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

// A POST without a body, carrying only the refresh cookie.
std::optional<CloudReply> post_with_refresh_cookie(CloudClient& client, std::string address,
                                                   std::string_view refresh_token) {
  auto cookie = cookie_header_value(kRefreshCookie, refresh_token);
  if (!cookie) return std::nullopt;
  CloudRequest request{HttpMethod::Post, std::move(address), std::move(cookie), std::nullopt};
  auto reply = send_cloud_request(client, request);
  crypto::wipe(*request.cookie);
  return reply;
}

}  // namespace

CloudApiError read_api_error(const CloudReply& reply) {
  std::optional<std::string_view> body;
  if (reply.body) body = *reply.body;
  return api_error_from_reply(reply.status, body);
}

std::optional<ApiSession> read_session_response(const CloudReply& reply) {
  if (!reply.body) return std::nullopt;
  return parse_api_session(*reply.body);
}

std::expected<RefreshedSession, CloudRequestError> refresh_cloud_session(CloudClient& client,
                                                                         std::string_view api_base_url,
                                                                         std::string_view refresh_token) {
  auto address = build_api_url(api_base_url, "auth/refresh");
  if (!address) return std::unexpected(CloudInvalidResponse{});
  auto reply = post_with_refresh_cookie(client, std::move(*address), refresh_token);
  if (!reply) return std::unexpected(CloudUnreachable{});
  if (!is_success(reply->status)) return std::unexpected(read_api_error(*reply));
  auto tokens = read_session_cookies(reply->headers);
  wipe_header_values(reply->headers);
  if (!tokens) return std::unexpected(CloudInvalidResponse{});
  auto session = read_session_response(*reply);
  if (!session) return std::unexpected(CloudInvalidResponse{});
  return RefreshedSession{std::move(*session), std::move(*tokens)};
}

void logout_cloud_session(CloudClient& client, std::string_view api_base_url, std::string_view refresh_token) {
  auto address = build_api_url(api_base_url, "auth/logout");
  if (!address) return;
  (void)post_with_refresh_cookie(client, std::move(*address), refresh_token);
}

}  // namespace korvane::auth
