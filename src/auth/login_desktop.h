#pragma once
#include <expected>
#include <string_view>

#include "auth/credential_bounds.h"
#include "auth/desktop_auth_error.h"
#include "auth/session_records.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::auth {

// Signs in at the cloud and leaves the workstation ready for restore and
// offline unlock: the profile in the store, the refresh token in the vault,
// the access token in memory and a fresh unlock verifier. What the cloud
// accepted but the workstation could not finish is undone, and the cloud
// session ended again. `api_base_url` is the page's text, checked once the
// device identity and the client are ready (read_api_base). The caller wipes
// its copy of the password.
[[nodiscard]] std::expected<DesktopSession, DesktopAuthError> login_desktop(database::Database& database,
                                                                           platform::CredentialVault& vault,
                                                                           std::string_view api_base_url,
                                                                           std::string_view email,
                                                                           std::string_view password,
                                                                           bool remember_device);

}  // namespace korvane::auth
