/*
 * Chooses the proxy and the no-proxy list for a URL scheme from environment variables. The lookup
 * is passed in as a function, so each case supplies its own small environment and the process's
 * real one is never read. The two settings treat an empty variable differently: it is passed over
 * when choosing a proxy, but it counts as an answer for the no-proxy list.
 */
#include "cloud/proxy_environment.h"

#include <gtest/gtest.h>

#include <map>

namespace korvane::cloud {
namespace {

// The lookup returns nullptr for an unset name and "" for one set to nothing, and the two must
// stay distinct. The returned pointers refer to strings inside the map, which lives until the call
// is over.
ProxySettings settings(std::string_view scheme, const std::map<std::string, std::string>& environment) {
  return proxy_settings_for(scheme, [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  });
}

TEST(ProxyEnvironment, PicksTheSchemesVariableThenAllProxy) {
  struct Case {
    std::string_view scheme;
    std::map<std::string, std::string> environment;
    std::string_view proxy;
  };
  // The order is the scheme's own variable, then ALL_PROXY, upper case before lower case each
  // time. Empty and non-UTF-8 values are passed over, so "bad\xff" leads on to ALL_PROXY.
  // REQUEST_METHOD blocks upper-case HTTP_PROXY even when it is empty, but not http_proxy,
  // HTTPS_PROXY or ALL_PROXY.
  const Case cases[] = {
      {"https", {}, ""},
      {"https", {{"HTTPS_PROXY", "http://up:1"}, {"https_proxy", "http://low:1"}}, "http://up:1"},
      {"https", {{"https_proxy", "http://low:1"}, {"ALL_PROXY", "socks5://all:1"}}, "http://low:1"},
      {"https", {{"HTTP_PROXY", "http://plain:1"}}, ""},
      {"https", {{"ALL_PROXY", "socks5://all:1"}, {"all_proxy", "socks5://low:1"}}, "socks5://all:1"},
      {"https", {{"all_proxy", "socks5://low:1"}}, "socks5://low:1"},
      {"https", {{"HTTPS_PROXY", ""}, {"https_proxy", "http://low:1"}}, "http://low:1"},
      {"https", {{"HTTPS_PROXY", "bad\xff"}, {"ALL_PROXY", "http://all:1"}}, "http://all:1"},
      {"http", {{"HTTP_PROXY", "http://up:1"}, {"http_proxy", "http://low:1"}}, "http://up:1"},
      {"http", {{"HTTPS_PROXY", "http://secure:1"}}, ""},
      // A CGI request could set HTTP_PROXY through its "Proxy:" header.
      {"http", {{"REQUEST_METHOD", "GET"}, {"HTTP_PROXY", "http://evil:1"}}, ""},
      {"http", {{"REQUEST_METHOD", ""}, {"HTTP_PROXY", "http://evil:1"}, {"ALL_PROXY", "http://all:1"}},
       "http://all:1"},
      {"http", {{"REQUEST_METHOD", "GET"}, {"HTTP_PROXY", "http://evil:1"}, {"http_proxy", "http://low:1"}},
       "http://low:1"},
      {"https", {{"REQUEST_METHOD", "GET"}, {"HTTPS_PROXY", "http://secure:1"}}, "http://secure:1"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(settings(test.scheme, test.environment).proxy, test.proxy)
        << test.scheme << " with " << test.environment.size() << " variables, first "
        << (test.environment.empty() ? "" : test.environment.begin()->first);
  }
}

// An empty NO_PROXY hides no_proxy, so setting it to nothing clears the list. The lower-case form
// is read just when the upper-case one is unset.
TEST(ProxyEnvironment, NoProxyTakesTheUpperCaseFormFirstEvenWhenEmpty) {
  EXPECT_EQ(settings("https", {{"NO_PROXY", "localhost,.hotel.test"}, {"no_proxy", "x"}}).no_proxy,
            "localhost,.hotel.test");
  EXPECT_EQ(settings("https", {{"no_proxy", "127.0.0.1"}}).no_proxy, "127.0.0.1");
  EXPECT_EQ(settings("https", {{"NO_PROXY", ""}, {"no_proxy", "x"}}).no_proxy, "");
  EXPECT_EQ(settings("https", {}).no_proxy, "");
}

}  // namespace
}  // namespace korvane::cloud
