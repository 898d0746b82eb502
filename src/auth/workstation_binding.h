#pragma once
#include <expected>

#include "auth/desktop_auth_error.h"
#include "auth/session_records.h"
#include "database/database.h"

namespace korvane::auth {

// A workstation serves one hotel. The first session binds it, and only an
// administrator ("users.manage" or "settings.manage") may do that; every
// later session must belong to the linked hotel. Runs before anything of a
// fresh session is saved.
[[nodiscard]] std::expected<void, DesktopAuthError> ensure_workstation_property(database::Database& database,
                                                                               const DesktopSession& session);

}  // namespace korvane::auth
