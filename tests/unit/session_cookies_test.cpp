/*
 * Reads the access and refresh tokens out of a response's Set-Cookie headers and builds the Cookie
 * header values sent back. Reading is lenient for each header but strict as a whole: unusable
 * cookies are passed over, and then both tokens must have been found or one fixed error is
 * returned. Building refuses a token with characters that do not belong in a header line.
 */
#include "auth/session_cookies.h"

#include <gtest/gtest.h>

namespace korvane::auth {
namespace {

// Puts an unrelated header first, so the reader has to pick out Set-Cookie by name and can't rely
// on position.
std::vector<cloud::HttpHeader> set_cookies(std::initializer_list<std::string_view> values) {
  std::vector<cloud::HttpHeader> headers{{"Content-Type", "application/json"}};
  for (const std::string_view value : values) headers.push_back({"Set-Cookie", std::string(value)});
  return headers;
}

// A value ends at the first semicolon, so Path and the other attributes never reach the token.
// When a name is repeated the later header wins, giving "second".
TEST(SessionCookies, ReadsBothTokensIgnoringAttributesAndLettingTheLastWin) {
  auto tokens = read_session_cookies(set_cookies({
      "vardeliqo_access=first; Path=/; HttpOnly",
      "vardeliqo_refresh=r-1; Path=/api/v1/auth; Secure; SameSite=Strict",
      "other=x",
      "vardeliqo_access=second; Max-Age=900",
  }));
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->access_token, "second");
  EXPECT_EQ(tokens->refresh_token, "r-1");
}

// The header name is matched without regard to case, unlike the cookie name. An empty value counts
// as present, so this is a complete session with an empty access token.
TEST(SessionCookies, HeaderNamesMatchInAnyCaseAndEmptyValuesCount) {
  std::vector<cloud::HttpHeader> headers{{"set-cookie", "vardeliqo_access="}, {"SET-COOKIE", "vardeliqo_refresh=r"}};
  auto tokens = read_session_cookies(headers);
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->access_token, "");
  EXPECT_EQ(tokens->refresh_token, "r");
}

TEST(SessionCookies, SkipsValuesThatAreNotCookieTextOrNotCookies) {
  const DesktopAuthError incomplete{"DESKTOP_SESSION_INVALID", "The cloud did not return a complete desktop session."};
  // Each row leaves just one usable token: the other is absent, misspelled in case, holds a
  // control or non-ASCII byte, has no equals sign or no name, or sits in a Cookie header. The
  // error is the same for all of them.
  const std::vector<std::vector<cloud::HttpHeader>> incomplete_cases = {
      set_cookies({"vardeliqo_refresh=r"}),
      set_cookies({"vardeliqo_access=a"}),
      set_cookies({"Vardeliqo_Access=a", "vardeliqo_refresh=r"}),  // name case matters
      set_cookies({"vardeliqo_access=a\x01", "vardeliqo_refresh=r"}),
      set_cookies({"vardeliqo_access=caf\xc3\xa9", "vardeliqo_refresh=r"}),
      set_cookies({"vardeliqo_access", "vardeliqo_refresh=r"}),
      set_cookies({"=a", "vardeliqo_refresh=r"}),
      {{"Cookie", "vardeliqo_access=a"}, {"Set-Cookie", "vardeliqo_refresh=r"}},
  };
  for (const auto& headers : incomplete_cases) {
    auto tokens = read_session_cookies(headers);
    ASSERT_FALSE(tokens) << headers.back().value;
    EXPECT_EQ(tokens.error(), incomplete);
  }
  // A skipped later value does not undo an earlier good one.
  auto tokens = read_session_cookies(
      set_cookies({"vardeliqo_access=good", "vardeliqo_refresh=r", "vardeliqo_access=bad\x7f"}));
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->access_token, "good");
}

// Tab and printable ASCII go through unchanged. A line break would end the header and start
// another, so the whole value is refused instead of being cleaned.
TEST(SessionCookies, CookieHeaderValueRefusesWhatCouldInjectHeaders) {
  EXPECT_EQ(cloud::cookie_header_value(kAccessCookie, "abc\tdef~").value(), "vardeliqo_access=abc\tdef~");
  EXPECT_FALSE(cloud::cookie_header_value(kAccessCookie, "abc\r\nX-Evil: 1"));
  // The explicit length keeps the NUL and the byte after it. Built from the literal alone, the
  // string would stop at "a" and test nothing.
  EXPECT_FALSE(cloud::cookie_header_value(kRefreshCookie, std::string("a\0b", 3)));
  EXPECT_FALSE(cloud::cookie_header_value(kRefreshCookie, "caf\xc3\xa9"));
}

}  // namespace
}  // namespace korvane::auth
