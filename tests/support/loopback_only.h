#pragma once
#include <array>
#include <cstdlib>
#include <string_view>

namespace korvane::testing {

// The proxy variables the cloud client honours. Tests talk to the fake cloud
// on loopback only, so none of these may reach them from the environment.
inline constexpr std::array<const char*, 6> kProxyVariables{"HTTP_PROXY", "http_proxy", "HTTPS_PROXY",
                                                            "https_proxy", "ALL_PROXY", "all_proxy"};

inline void clear_proxy_environment() {
  for (const char* name : kProxyVariables) unsetenv(name);
}

}  // namespace korvane::testing
