#pragma once
// The session check every point-of-sale and production command runs before
// its permission test.
#include <expected>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "database/local_session_profile.h"
#include "database/database.h"

namespace korvane::pos {

// The stored profile as it is; "DESKTOP_AUTH_REQUIRED" "Sign in before using
// the local POS." when nobody is signed in, "DESKTOP_LOCAL_ERROR" when the
// store cannot read it.
[[nodiscard]] std::expected<database::LocalSessionProfile, auth::DesktopAuthError> require_pos_session(
    database::Database& database);

// require_pos_session, then `permission` held exactly, else
// "DESKTOP_PERMISSION_DENIED" with `denied_message`.
[[nodiscard]] std::expected<database::LocalSessionProfile, auth::DesktopAuthError> require_pos_permission(
    database::Database& database, std::string_view permission, std::string_view denied_message);

}  // namespace korvane::pos
