#include "cloud/api_address.h"

#include <gtest/gtest.h>

#include "auth/cloud_call.h"
#include "cloud/path_segment.h"

namespace korvane::cloud {
namespace {

struct AddressCase {
  const char* base;
  const char* path;
  const char* expected;  // the request address, or the error code
};

TEST(ApiAddress, JoinsTheEndpointUnderTheBaseAddress) {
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
    // The address rules alone: whether it is this workstation's cloud is
    // checked apart (workstation_cloud_test.cpp).
    const auto base = parse_api_base(c.base);
    const std::string_view expected = c.expected;
    if (expected.starts_with("DESKTOP_")) {
      ASSERT_FALSE(base.has_value()) << api_address(*base, c.path);
      EXPECT_EQ(auth::api_base_error(base.error()).code, expected);
    } else {
      ASSERT_TRUE(base.has_value()) << auth::api_base_error(base.error()).code;
      EXPECT_EQ(api_address(*base, c.path), expected);
    }
  }
}

TEST(ApiAddress, ErrorsCarryTheirFixedMessages) {
  EXPECT_EQ(auth::read_api_base("not a url").error(),
            (auth::DesktopAuthError{"DESKTOP_API_INVALID", "The desktop cloud address is invalid."}));
  EXPECT_EQ(auth::read_api_base("ftp://files.example.com/api/v1").error(),
            (auth::DesktopAuthError{"DESKTOP_API_INSECURE", "The cloud connection must use HTTPS."}));
}

TEST(PathSegment, DotSegmentsInAnySpellingAreRefused) {
  for (const char* identifier : {".", "..", "%2e", "%2E", ".%2e", "%2e.", "%2E%2e", ".%2E"}) {
    SCOPED_TRACE(identifier);
    const auto encoded = encode_path_segment(identifier);
    ASSERT_FALSE(encoded.has_value()) << *encoded;
  }
  EXPECT_EQ(encode_path_segment(".").error(), PathSegmentError::DotSegment);
  EXPECT_EQ(encode_path_segment("%2e%2E").error(), PathSegmentError::DotSegment);
  EXPECT_EQ(encode_path_segment("").error(), PathSegmentError::Empty);
}

TEST(PathSegment, EveryOtherIdentifierStaysOneSegment) {
  const std::pair<const char*, const char*> cases[] = {
      {"o-1", "o-1"},
      {"...", "..."},  // three dots are an ordinary name
      {".hidden", ".hidden"},
      {"a.b", "a.b"},
      {"%2e%2e%2e", "%252e%252e%252e"},
      {"%2f", "%252f"},
      {"BAR/../auth/me", "BAR%2F..%2Fauth%2Fme"},
      {"x?y#z", "x%3Fy%23z"},
      {"caf\xC3\xA9 1", "caf%C3%A9%201"},
  };
  for (const auto& [identifier, expected] : cases) {
    SCOPED_TRACE(identifier);
    EXPECT_EQ(encode_path_segment(identifier), expected);
  }
  // Joined under the base address, the encoded identifier stays where it was put.
  const auto base = parse_api_base("https://cloud.example.com/api/v1").value();
  EXPECT_EQ(api_address(base, "pos/BAR/orders/" + encode_path_segment("../../auth/me").value() + "/void"),
            "https://cloud.example.com/api/v1/pos/BAR/orders/..%2F..%2Fauth%2Fme/void");
}

TEST(QueryString, EncodesNamesAndValuesInOrder) {
  EXPECT_EQ(query_string({}), "");
  EXPECT_EQ(query_string({{"from", "2024-05-01"}, {"to", "2024-05-31"}}), "from=2024-05-01&to=2024-05-31");
  EXPECT_EQ(query_string({{"q", "a b&c=d#e"}, {"n", ""}}), "q=a%20b%26c%3Dd%23e&n=");
  const auto base = parse_api_base("https://cloud.example.com/api/v1").value();
  EXPECT_EQ(api_address(base, "pos/BAR/history?" + query_string({{"from", "x y"}})),
            "https://cloud.example.com/api/v1/pos/BAR/history?from=x%20y");
}

}  // namespace
}  // namespace korvane::cloud
