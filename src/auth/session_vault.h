#pragma once
// The session's secrets: the refresh token in the credential vault's session
// entry, the access token only in this process's memory.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "auth/session_cookies.h"
#include "platform/credential_vault.h"

namespace korvane::auth {

inline constexpr std::string_view kSessionVaultService = "com.tavorendiquist.korvane.erp.session";

// The session entry's JSON: {"refreshToken": ...}; entries of an older
// release also hold "accessToken".
struct StoredSessionSecret {
  std::string refresh_token;
  std::optional<std::string> access_token;

  ~StoredSessionSecret();
};

// Only ever writes the refresh token. nullopt when it is not UTF-8 text.
[[nodiscard]] std::optional<std::string> write_stored_session_secret(std::string_view refresh_token);
// Keys in any order, others ignored; a repeated key or a missing refreshToken
// fails; accessToken absent or null means none.
[[nodiscard]] std::optional<StoredSessionSecret> parse_stored_session_secret(std::string_view text);

// The process-wide access-token cache, behind its own lock.
void set_cached_access_token(std::optional<std::string> token);
[[nodiscard]] std::optional<std::string> cached_access_token();

[[nodiscard]] std::expected<void, DesktopAuthError> save_session_secret(platform::CredentialVault& vault,
                                                                       std::string_view device_id,
                                                                       std::string_view refresh_token);
// Saves the refresh token; only then caches the access token.
[[nodiscard]] std::expected<void, DesktopAuthError> store_session_secret(platform::CredentialVault& vault,
                                                                        std::string_view device_id,
                                                                        const SessionTokens& tokens);
// The refresh token, or none when there is no session entry. An entry that
// still holds an access token is migrated: the token goes to the cache and
// the entry is rewritten without it.
[[nodiscard]] std::expected<std::optional<std::string>, DesktopAuthError> load_session_secret(
    platform::CredentialVault& vault, std::string_view device_id);
// Empties the cache first, whatever the vault then does.
[[nodiscard]] std::expected<void, DesktopAuthError> delete_session_secret(platform::CredentialVault& vault,
                                                                         std::string_view device_id);

}  // namespace korvane::auth
