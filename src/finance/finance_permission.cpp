/*
 * Decides whether the stored session profile allows a finance action, giving a separate error for
 * a failed read, no profile and a missing permission.
 */
#include "finance/finance_permission.h"

#include <algorithm>

#include "database/session_profile_store.h"

namespace korvane::finance {

std::expected<void, auth::DesktopAuthError> require_finance_permission(database::Database& database,
                                                                       std::string_view permission) {
  auto profile = database::load_session_profile(database);
  if (!profile) return std::unexpected(auth::local_error(std::move(profile.error())));
  // The outer result was the read itself; this inner test asks whether a profile was found, so the
  // dereference below needs both.
  if (!*profile) return std::unexpected(auth::auth_error("DESKTOP_AUTH_REQUIRED", "Sign in first."));
  const auto& held = (*profile)->permissions;
  if (std::find(held.begin(), held.end(), permission) != held.end()) return {};
  return std::unexpected(auth::auth_error("DESKTOP_PERMISSION_DENIED",
                                          "This account cannot perform that Owner/MD House Account action."));
}

}  // namespace korvane::finance
