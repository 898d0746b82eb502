#include "auth/api_url.h"

#include <gtest/gtest.h>

namespace korvane::auth {
namespace {

struct AddressCase {
  const char* base;
  const char* path;
  const char* expected;  // the request address, or the error code
};

TEST(ApiUrl, JoinsTheEndpointUnderTheBaseAddress) {
  const AddressCase cases[] = {
      {"https://cloud.example.com/api/v1", "auth/refresh", "https://cloud.example.com/api/v1/auth/refresh"},
      {"https://cloud.example.com/api/v1/", "/auth/refresh", "https://cloud.example.com/api/v1/auth/refresh"},
      {"https://cloud.example.com/api/v1///", "//auth/refresh", "https://cloud.example.com/api/v1/auth/refresh"},
      {"https://cloud.example.com", "auth/refresh", "https://cloud.example.com/auth/refresh"},
      {"https://cloud.example.com/api/v1", "", "https://cloud.example.com/api/v1/"},
      // Blanks, including Unicode ones, around the base; its query and fragment go.
      {" \t\xE3\x80\x80https://cloud.example.com/api/v1?debug=1#top\xC2\xA0\n", "auth/me",
       "https://cloud.example.com/api/v1/auth/me"},
      {"https://cloud.example.com/api/v1", "finance/owner-house?month=2024-05",
       "https://cloud.example.com/api/v1/finance/owner-house?month=2024-05"},
      {"https://cloud.example.com/api/v1", "a?b?c", "https://cloud.example.com/api/v1/a?b?c"},
      {"https://cloud.example.com/api/v1", "a?", "https://cloud.example.com/api/v1/a?"},
      {"https://cloud.example.com/api/v1", "a b#c", "https://cloud.example.com/api/v1/a%20b%23c"},
      {"https://cloud.example.com/api/v1", "q?x=a b&y='#z", "https://cloud.example.com/api/v1/q?x=a%20b&y=%27%23z"},
      {"https://cloud.example.com/api/v1", "pos/BAR/orders/../../auth/me",
       "https://cloud.example.com/api/v1/pos/auth/me"},
      {"https://cloud.example.com/api/v1", "../../../x", "https://cloud.example.com/x"},
      {"https://ops:secret@cloud.example.com:8443/api/v1", "auth/me",
       "https://ops:secret@cloud.example.com:8443/api/v1/auth/me"},
      {"HTTPS://Cloud.Example.COM:443/api/v1", "auth/me", "https://cloud.example.com/api/v1/auth/me"},
      {"http://localhost:3000/api/v1", "auth/me", "http://localhost:3000/api/v1/auth/me"},
      {"http://LOCALHOST:3000/api/v1", "auth/me", "http://localhost:3000/api/v1/auth/me"},
      {"http://127.0.0.1:3000/api/v1", "auth/me", "http://127.0.0.1:3000/api/v1/auth/me"},
      {"http://127.1/api/v1", "auth/me", "http://127.0.0.1/api/v1/auth/me"},
      {"http://[::1]:8080/api/v1", "auth/me", "http://[::1]:8080/api/v1/auth/me"},
      {"http://[0:0:0:0:0:0:0:1]/api/v1", "auth/me", "http://[::1]/api/v1/auth/me"},
      // Refused transports: parsed fine, but not HTTPS and not this workstation.
      {"http://localhost./api/v1", "auth/me", "DESKTOP_API_INSECURE"},
      {"http://127.0.0.2/api/v1", "auth/me", "DESKTOP_API_INSECURE"},
      {"http://cloud.example.com/api/v1", "auth/me", "DESKTOP_API_INSECURE"},
      {"http://localhost.example.com/api/v1", "auth/me", "DESKTOP_API_INSECURE"},
      {"ftp://files.example.com/api/v1", "auth/me", "DESKTOP_API_INSECURE"},
      {"wss://cloud.example.com/api/v1", "auth/me", "DESKTOP_API_INSECURE"},
      {"mailto:ops@example.com", "auth/me", "DESKTOP_API_INSECURE"},
      {"javascript:alert(1)", "auth/me", "DESKTOP_API_INSECURE"},
      // Not absolute URLs at all.
      {"", "auth/me", "DESKTOP_API_INVALID"},
      {" \xE3\x80\x80 ", "auth/me", "DESKTOP_API_INVALID"},
      {"not a url", "auth/me", "DESKTOP_API_INVALID"},
      {"/api/v1", "auth/me", "DESKTOP_API_INVALID"},
      {"https://", "auth/me", "DESKTOP_API_INVALID"},
      {"https://exa mple.com/api/v1", "auth/me", "DESKTOP_API_INVALID"},
      {"https://cloud.example.com:65536/api/v1", "auth/me", "DESKTOP_API_INVALID"},
      {"http://[::1/api/v1", "auth/me", "DESKTOP_API_INVALID"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("base <") + c.base + "> path <" + c.path + ">");
    const auto address = build_api_url(c.base, c.path);
    const std::string_view expected = c.expected;
    if (expected.starts_with("DESKTOP_")) {
      ASSERT_FALSE(address.has_value()) << *address;
      EXPECT_EQ(address.error().code, expected);
    } else {
      ASSERT_TRUE(address.has_value()) << address.error().code;
      EXPECT_EQ(*address, expected);
    }
  }
}

TEST(ApiUrl, ErrorsCarryTheirFixedMessages) {
  EXPECT_EQ(build_api_url("not a url", "auth/me").error(),
            (DesktopAuthError{"DESKTOP_API_INVALID", "The desktop cloud address is invalid."}));
  EXPECT_EQ(build_api_url("ftp://files.example.com/api/v1", "auth/me").error(),
            (DesktopAuthError{"DESKTOP_API_INSECURE", "The cloud connection must use HTTPS."}));
}

}  // namespace
}  // namespace korvane::auth
