#pragma once
#include <map>
#include <optional>
#include <string>

#include "platform/credential_vault.h"

namespace korvane::testing {

// The credential vault in memory, keyed by target name, with switches that
// make each step fail the way a real vault can.
class MemoryVault final : public platform::CredentialVault {
 public:
  struct Failures {
    bool open = false;
    bool read = false;
    bool write = false;
    bool remove = false;
  };
  Failures fail;

  std::expected<platform::VaultEntry, platform::VaultError> open_entry(std::string_view service,
                                                                      std::string_view account) override;
  std::expected<std::optional<std::string>, platform::VaultError> read_secret(
      const platform::VaultEntry& entry) override;
  std::expected<void, platform::VaultError> write_secret(const platform::VaultEntry& entry,
                                                        std::string_view secret) override;
  std::expected<bool, platform::VaultError> delete_secret(const platform::VaultEntry& entry) override;

  // Stores raw bytes as the secret, bypassing the write checks: a secret that
  // is not text (on Windows an odd byte count, here bytes that are not UTF-8)
  // or one written by another program.
  void put_raw(std::string_view service, std::string_view account, std::string bytes);
  // The stored bytes, if any, without going through read_secret.
  [[nodiscard]] std::optional<std::string> peek(std::string_view service, std::string_view account) const;
  [[nodiscard]] std::size_t size() const { return secrets_.size(); }
  [[nodiscard]] int writes() const { return writes_; }

 private:
  std::map<std::string, std::string> secrets_;
  int writes_ = 0;
};

}  // namespace korvane::testing
