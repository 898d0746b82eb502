#pragma once
// The session calls that sign-in, restore, sign-out and the token refresh
// share: reading a refused reply, reading a session body, the refresh call
// and the sign-out call.
#include <expected>
#include <optional>
#include <string_view>

#include "cloud/api_address.h"
#include "cloud/cloud_client.h"
#include "auth/cloud_error.h"
#include "auth/session_cookies.h"
#include "auth/session_records.h"

namespace korvane::auth {

// A reply outside 2xx as an `Api` error: its status, the body's code as
// given and its message, else the default message. An unreadable or unusable
// body counts as absent.
[[nodiscard]] CloudApiError read_api_error(const cloud::CloudReply& reply);

// The reply's body as an `ApiSession`; nullopt when it cannot be read or
// does not match.
[[nodiscard]] std::optional<ApiSession> read_session_response(const cloud::CloudReply& reply);

struct RefreshedSession {
  ApiSession session;
  SessionTokens tokens;
};

// POST auth/refresh with the refresh cookie. Unreachable without a reply;
// `Api` for a refusal; InvalidResponse for a missing cookie, a body that is
// not a session, or an `api` that is not this workstation's cloud (then
// nothing is sent).
[[nodiscard]] std::expected<RefreshedSession, CloudRequestError> refresh_cloud_session(
    cloud::CloudClient& client, const cloud::ApiBase& api, std::string_view refresh_token);

// POST auth/logout with the refresh cookie; the outcome is ignored. Nothing
// is sent to another cloud than this workstation's.
void logout_cloud_session(cloud::CloudClient& client, const cloud::ApiBase& api, std::string_view refresh_token);

}  // namespace korvane::auth
