/*
 * Turns a system clock reading into unsigned whole seconds and refuses a time before 1970 with one
 * shared error.
 */
#include "auth/unix_clock.h"

namespace korvane::auth {

DesktopAuthError clock_invalid_error() {
  return auth_error("DESKTOP_CLOCK_INVALID", "This computer's clock is invalid. Correct it before signing in.");
}

std::expected<std::uint64_t, DesktopAuthError> unix_seconds_at(std::chrono::system_clock::time_point time) {
  const auto since_epoch = time.time_since_epoch();
  // Must come before the cast to unsigned: one second before the epoch is -1, which would turn
  // into 18446744073709551615.
  if (since_epoch < std::chrono::system_clock::duration::zero()) return std::unexpected(clock_invalid_error());
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

std::expected<std::uint64_t, DesktopAuthError> current_unix_seconds() {
  return unix_seconds_at(std::chrono::system_clock::now());
}

}  // namespace korvane::auth
