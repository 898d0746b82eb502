#pragma once
// The local session check that every feature applies before it talks to the
// cloud.
#include <expected>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "database/local_session_profile.h"
#include "database/database.h"

namespace korvane::auth {

// The stored profile, however old; DESKTOP_AUTH_REQUIRED "Sign in first."
// when there is none.
[[nodiscard]] std::expected<database::LocalSessionProfile, DesktopAuthError> require_session_profile(
    database::Database& database);

// Whole-text, case-sensitive membership; roles are never consulted.
[[nodiscard]] bool has_permission(const database::LocalSessionProfile& profile, std::string_view permission);

}  // namespace korvane::auth
