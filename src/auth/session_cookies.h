#pragma once
// The two session tokens the cloud sets as cookies on a sign-in or refresh.
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/cloud_client.h"
#include "auth/desktop_auth_error.h"

namespace korvane::auth {

inline constexpr std::string_view kAccessCookie = "vardeliqo_access";
inline constexpr std::string_view kRefreshCookie = "vardeliqo_refresh";

// In memory only; wiped when dropped.
struct SessionTokens {
  std::string access_token;
  std::string refresh_token;

  SessionTokens() = default;
  SessionTokens(std::string access, std::string refresh);
  SessionTokens(const SessionTokens&) = default;
  SessionTokens(SessionTokens&&) noexcept = default;
  SessionTokens& operator=(const SessionTokens&) = default;
  SessionTokens& operator=(SessionTokens&&) noexcept = default;
  ~SessionTokens();
};

// Every Set-Cookie header in order; a value holding a byte other than tab or
// visible ASCII, or one that is no "name=value" pair, is skipped; attributes
// are ignored; names compare byte for byte and the last one wins.
// DESKTOP_SESSION_INVALID when either cookie is missing.
[[nodiscard]] std::expected<SessionTokens, DesktopAuthError> read_session_cookies(
    const std::vector<cloud::HttpHeader>& headers);

[[nodiscard]] DesktopAuthError incomplete_session_error();

}  // namespace korvane::auth
