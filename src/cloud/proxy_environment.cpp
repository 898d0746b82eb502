/*
 * Picks the proxy and the exception list for one scheme through a lookup function, so the same
 * precedence runs on the process environment or on a substitute. An empty proxy variable falls
 * through to the next name, while an empty NO_PROXY counts as given and keeps no_proxy from being
 * read.
 */
#include "cloud/proxy_environment.h"

#include <cstdlib>
#include <optional>

#include "common/utf8.h"

namespace korvane::cloud {

namespace {

std::optional<std::string> text_of(const EnvironmentLookup& lookup, const char* name) {
  const char* value = lookup(name);
  // The text is copied at once, since later changes to the environment may overwrite what getenv
  // returned.
  if (value == nullptr || !common::is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> usable_proxy(const EnvironmentLookup& lookup, const char* name) {
  auto value = text_of(lookup, name);
  if (!value || value->empty()) return std::nullopt;
  return value;
}

}  // namespace

ProxySettings proxy_settings_for(std::string_view scheme, const EnvironmentLookup& lookup) {
  ProxySettings settings;
  std::optional<std::string> proxy;
  if (scheme == "https") {
    proxy = usable_proxy(lookup, "HTTPS_PROXY");
    if (!proxy) proxy = usable_proxy(lookup, "https_proxy");
  } else if (scheme == "http") {
    if (lookup("REQUEST_METHOD") == nullptr) proxy = usable_proxy(lookup, "HTTP_PROXY");
    if (!proxy) proxy = usable_proxy(lookup, "http_proxy");
  }
  // Also reached by a scheme other than the two above.
  if (!proxy) proxy = usable_proxy(lookup, "ALL_PROXY");
  if (!proxy) proxy = usable_proxy(lookup, "all_proxy");
  if (proxy) settings.proxy = std::move(*proxy);

  auto no_proxy = text_of(lookup, "NO_PROXY");
  if (!no_proxy) no_proxy = text_of(lookup, "no_proxy");
  if (no_proxy) settings.no_proxy = std::move(*no_proxy);
  return settings;
}

ProxySettings proxy_settings_from_environment(std::string_view scheme) {
  return proxy_settings_for(scheme, [](const char* name) { return std::getenv(name); });
}

}  // namespace korvane::cloud
