#pragma once
// Checked request addresses under the cloud base address.
#include <expected>
#include <string>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "common/url.h"

namespace korvane::auth {

// https, or plain http only to the workstation itself: the host as the URL
// parser serialises it is exactly "localhost", "127.0.0.1" or "[::1]".
[[nodiscard]] bool uses_permitted_transport(const common::Url& url);

// The absolute address of the endpoint `path` (relative to the base address,
// everything after its first "?" being the query) under `api_base_url`.
// Fails with DESKTOP_API_INVALID for text that is no absolute URL and with
// DESKTOP_API_INSECURE for any other transport.
[[nodiscard]] std::expected<std::string, DesktopAuthError> build_api_url(std::string_view api_base_url,
                                                                         std::string_view path);

}  // namespace korvane::auth
