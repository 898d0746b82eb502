/*
 * Picks the two session tokens out of a reply's headers. Each Set-Cookie value is filtered by its
 * bytes, cut into a name and value that are views into the header, and matched by name; copies are
 * made at the end, once both are found. The resulting pair wipes its strings on destruction.
 */
#include "auth/session_cookies.h"

#include <optional>
#include <utility>

#include "crypto/secure_bytes.h"

namespace korvane::auth {

namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    // Folds A to Z alone, independent of locale: "Set-Cookie" matches "set-cookie", and bytes
    // outside that range must be equal.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

bool is_cookie_text(std::string_view value) {
  for (const char c : value) {
    // Read as unsigned, so a byte such as 0xC3 is 195 and fails the upper bound whatever the sign
    // of char.
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) return false;
  }
  return true;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Borrows from the header value, so it must not outlive the headers.
struct CookiePair {
  std::string_view name;
  std::string_view value;
};

// "name=value", then attributes after the first ";", which are ignored.
std::optional<CookiePair> parse_cookie(std::string_view header_value) {
  // Without a ";" find gives npos and substr keeps the whole text.
  const std::string_view pair = header_value.substr(0, header_value.find(';'));
  // Splits at the first "=", so "a=b=c; Path=/" gives the name "a" and the value "b=c".
  const std::size_t equals = pair.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view name = trim_blanks(pair.substr(0, equals));
  if (name.empty()) return std::nullopt;
  return CookiePair{name, trim_blanks(pair.substr(equals + 1))};
}

}  // namespace

SessionTokens::SessionTokens(std::string access, std::string refresh)
    : access_token(std::move(access)), refresh_token(std::move(refresh)) {}

SessionTokens::~SessionTokens() {
  crypto::wipe(access_token);
  crypto::wipe(refresh_token);
}

DesktopAuthError incomplete_session_error() {
  return auth_error("DESKTOP_SESSION_INVALID", "The cloud did not return a complete desktop session.");
}

std::expected<SessionTokens, DesktopAuthError> read_session_cookies(const std::vector<cloud::HttpHeader>& headers) {
  std::optional<std::string_view> access;
  std::optional<std::string_view> refresh;
  for (const cloud::HttpHeader& header : headers) {
    if (!equals_ignoring_ascii_case(header.name, "set-cookie") || !is_cookie_text(header.value)) continue;
    const auto cookie = parse_cookie(header.value);
    if (!cookie) continue;
    if (cookie->name == kAccessCookie) access = cookie->value;
    if (cookie->name == kRefreshCookie) refresh = cookie->value;
  }
  if (!access || !refresh) return std::unexpected(incomplete_session_error());
  return SessionTokens(std::string(*access), std::string(*refresh));
}

}  // namespace korvane::auth
