#pragma once
// The workstation unlock verifier: an Argon2id hash of the account password,
// kept in the credential vault so a locked workstation opens without the
// cloud.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "platform/credential_vault.h"

namespace korvane::auth {

inline constexpr std::string_view kUnlockVaultService = "com.tavorendiquist.korvane.erp.unlock";

inline constexpr std::uint32_t kUnlockMemoryKib = 19456;
inline constexpr std::uint32_t kUnlockPasses = 2;
inline constexpr std::uint32_t kUnlockLanes = 1;
inline constexpr std::size_t kUnlockHashBytes = 32;
inline constexpr std::size_t kUnlockSaltBytes = 16;

// The PHC string of the password's Argon2id hash under a fresh salt, or
// nullopt when the generator or the hash fails.
[[nodiscard]] std::optional<std::string> hash_unlock_password(std::string_view password);

// Whether `text` has the PHC string form:
// $id[$v=version][$param=value(,param=value)*][$salt[$hash]].
[[nodiscard]] bool is_phc_string(std::string_view text);

// Hashes the password with the variant and parameters the PHC string states
// and compares in constant time. False for any failure.
[[nodiscard]] bool verify_unlock_password(const std::string& phc, std::string_view password);

// Hashes and writes the verifier, replacing any previous one.
[[nodiscard]] std::expected<void, DesktopAuthError> create_unlock_verifier(platform::CredentialVault& vault,
                                                                          std::string_view device_id,
                                                                          std::string_view password);
// A missing verifier is success.
[[nodiscard]] std::expected<void, DesktopAuthError> delete_unlock_verifier(platform::CredentialVault& vault,
                                                                          std::string_view device_id);

[[nodiscard]] DesktopAuthError unlock_vault_unavailable();

}  // namespace korvane::auth
