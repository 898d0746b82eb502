#pragma once
#include <expected>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "auth/session_records.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::auth {

// Reopens a locked workstation without the cloud: the password is checked
// against the unlock verifier and the session rebuilt from the profile under
// the 12-hour rule. Always OFFLINE; writes nothing. The caller wipes its copy
// of the password.
[[nodiscard]] std::expected<DesktopSession, DesktopAuthError> unlock_desktop(database::Database& database,
                                                                            platform::CredentialVault& vault,
                                                                            std::string_view password);

}  // namespace korvane::auth
