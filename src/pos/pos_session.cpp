/*
 * Reads the stored session profile and turns a failed read or an absent profile into an error the
 * page can show. The permission check runs that loader first, so a missing sign-in is reported
 * ahead of a missing permission.
 */
#include "pos/pos_session.h"

#include "auth/session_check.h"
#include "database/session_profile_store.h"

namespace korvane::pos {

std::expected<database::LocalSessionProfile, auth::DesktopAuthError> require_pos_session(database::Database& database) {
  auto loaded = database::load_session_profile(database);
  if (!loaded) return std::unexpected(auth::local_error(std::move(loaded.error())));
  // The outer result tells whether the read worked, the inner one whether a profile exists; both
  // must be tested before the double dereference below.
  if (!*loaded) return std::unexpected(auth::auth_error("DESKTOP_AUTH_REQUIRED", "Sign in before using the local POS."));
  return std::move(**loaded);
}

std::expected<database::LocalSessionProfile, auth::DesktopAuthError> require_pos_permission(
    database::Database& database, std::string_view permission, std::string_view denied_message) {
  auto profile = require_pos_session(database);
  if (!profile) return profile;
  if (!auth::has_permission(*profile, permission)) {
    return std::unexpected(auth::auth_error("DESKTOP_PERMISSION_DENIED", denied_message));
  }
  return profile;
}

}  // namespace korvane::pos
