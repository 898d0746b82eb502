/*
 * Answers two questions from the stored profile alone: is there one, and does it list a
 * permission.
 */
#include "auth/session_check.h"

#include <algorithm>

#include "database/session_profile_store.h"

namespace korvane::auth {

std::expected<database::LocalSessionProfile, DesktopAuthError> require_session_profile(database::Database& database) {
  auto profile = database::load_session_profile(database);
  if (!profile) return std::unexpected(local_error(std::move(profile.error())));
  // The outer result tells of a failed read, the inner optional of an absent profile, so a store
  // error is never reported as signed out.
  if (!*profile) return std::unexpected(auth_error("DESKTOP_AUTH_REQUIRED", "Sign in first."));
  return std::move(**profile);
}

bool has_permission(const database::LocalSessionProfile& profile, std::string_view permission) {
  return std::ranges::any_of(profile.permissions,
                             [permission](const std::string& held) { return held == permission; });
}

}  // namespace korvane::auth
