#pragma once
#include <expected>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "cloud/api_address.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::auth {

// Signs out: tells the cloud when it can (its answer is ignored; without a
// usable base address, or with another cloud's, it is not told), then
// removes the session entry and the cached access token, the unlock verifier
// and the profile, in that order. The hotel link, the outbox and the cached
// views stay. Repeatable: a missing entry is success.
[[nodiscard]] std::expected<void, DesktopAuthError> logout_desktop(database::Database& database,
                                                                  platform::CredentialVault& vault,
                                                                  const cloud::ApiBase* api);

}  // namespace korvane::auth
