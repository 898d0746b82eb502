#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "database/local_session_profile.h"
#include "auth/session_records.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::auth {

// Longest time since the last online validation for which a session is
// accepted without the cloud: 12 hours, inclusive.
inline constexpr std::uint64_t kOfflineSessionMaxAgeSecs = 43200;

// The session kept in the profile, as of `now` (Unix seconds): OFFLINE when
// its last online validation is at most 12 hours old (or in the future),
// else DESKTOP_ONLINE_VERIFICATION_REQUIRED.
[[nodiscard]] std::expected<DesktopSession, DesktopAuthError> restore_offline_session_at(
    const database::LocalSessionProfile& profile, std::uint64_t now);

// The same against the system clock (DESKTOP_CLOCK_INVALID before 1970).
[[nodiscard]] std::expected<DesktopSession, DesktopAuthError> restore_offline_session(
    const database::LocalSessionProfile& profile);

// The session this workstation still holds: validated by the cloud when it
// answers (ONLINE), from the profile when it cannot be reached (OFFLINE,
// 12-hour rule), none when there is nothing to restore or the cloud no
// longer accepts the refresh token (which then clears the session).
// `api_base_url` is the page's text, checked once the session entry and the
// profile are read: an address that is invalid, insecure or another cloud's
// is DESKTOP_SESSION_INVALID, with nothing sent and nothing cleared. A
// sign-out or another user's sign-in while it runs voids it: it keeps and
// clears nothing, ends at the cloud a session it refreshed, and answers
// DESKTOP_AUTH_REQUIRED (sign_in_required_error).
[[nodiscard]] std::expected<std::optional<DesktopSession>, DesktopAuthError> restore_desktop_session(
    database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url);

}  // namespace korvane::auth
