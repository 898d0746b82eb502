#pragma once
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::platform {

// One generic entry of the operating system's credential vault, addressed by
// a service and an account (the workstation's device id). Its target name is
// account + "." + service.
struct VaultEntry {
  std::string service;
  std::string account;
  std::string target_name;
};

// Why a vault call failed. Callers map these to their own fixed sentences;
// the detail is for tests and diagnostics only and never holds a secret.
struct VaultError {
  std::string detail;
};

// Published limits of the vault, counted in UTF-16 code units as the
// Windows Credential Manager counts them.
inline constexpr std::size_t kVaultMaxAccountLength = 513;
inline constexpr std::size_t kVaultMaxTargetNameLength = 32767;
inline constexpr std::size_t kVaultMaxSecretBytes = 2560;  // as UTF-16

// Composes the entry and checks the vault's published limits (account at
// most 513 characters, target name 1..32767 characters). Names must be UTF-8
// without NUL, which would cut them short and make two entries one.
[[nodiscard]] std::expected<VaultEntry, VaultError> open_vault_entry(std::string_view service,
                                                                     std::string_view account);

// Whether `secret` may be written: UTF-8 text of at most 2560 bytes once
// written as UTF-16. Every backend checks this before writing.
[[nodiscard]] std::expected<void, VaultError> check_secret_text(std::string_view secret);

// The credential vault. Reading a missing entry is not an error: it answers
// nullopt. Every other problem (no service reachable, a locked collection, a
// secret that is not text) is an error, never "missing".
class CredentialVault {
 public:
  virtual ~CredentialVault() = default;

  // open_vault_entry, overridable so tests can make the open step fail.
  [[nodiscard]] virtual std::expected<VaultEntry, VaultError> open_entry(std::string_view service,
                                                                        std::string_view account) {
    return open_vault_entry(service, account);
  }

  [[nodiscard]] virtual std::expected<std::optional<std::string>, VaultError> read_secret(
      const VaultEntry& entry) = 0;
  // Replaces any secret stored under the same entry. Secrets longer than
  // 2560 bytes as UTF-16 are refused.
  [[nodiscard]] virtual std::expected<void, VaultError> write_secret(const VaultEntry& entry,
                                                                    std::string_view secret) = 0;
  // Deleting an entry that does not exist answers false.
  [[nodiscard]] virtual std::expected<bool, VaultError> delete_secret(const VaultEntry& entry) = 0;
};

}  // namespace korvane::platform
