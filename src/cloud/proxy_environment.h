#pragma once
// Which proxy a cloud request goes through, from the environment.
#include <functional>
#include <string>
#include <string_view>

namespace korvane::cloud {

// Looks up an environment variable; nullptr when it is not set.
using EnvironmentLookup = std::function<const char*(const char*)>;

struct ProxySettings {
  std::string proxy;     // empty: connect directly
  std::string no_proxy;  // hosts that bypass the proxy, as NO_PROXY lists them
};

// For a request of `scheme` ("http" or "https"): the scheme's own variable
// (HTTP_PROXY / HTTPS_PROXY, then the lower-case form), else ALL_PROXY, then
// all_proxy. HTTP_PROXY is ignored when REQUEST_METHOD is set, since a CGI
// request can set it through a "Proxy:" header. A variable counts when it
// holds non-empty UTF-8. NO_PROXY, else no_proxy, lists the exceptions.
[[nodiscard]] ProxySettings proxy_settings_for(std::string_view scheme, const EnvironmentLookup& lookup);

[[nodiscard]] ProxySettings proxy_settings_from_environment(std::string_view scheme);

}  // namespace korvane::cloud
