#pragma once
#include <chrono>
#include <cstdint>
#include <expected>

#include "auth/desktop_auth_error.h"

namespace korvane::auth {

// Whole seconds since 1970-01-01T00:00:00Z (the fraction dropped), or
// DESKTOP_CLOCK_INVALID for a time before then.
[[nodiscard]] std::expected<std::uint64_t, DesktopAuthError> unix_seconds_at(
    std::chrono::system_clock::time_point time);

[[nodiscard]] std::expected<std::uint64_t, DesktopAuthError> current_unix_seconds();

[[nodiscard]] DesktopAuthError clock_invalid_error();

}  // namespace korvane::auth
