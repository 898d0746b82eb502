/*
 * Secrets sit in a map keyed by target name, so one written through an instance reads back only
 * through that instance and goes with it. No method here answers a VaultError.
 */
#pragma once

// The credential vault in memory for the benchmarks: they need a store key,
// not the Secret Service.

#include <map>
#include <optional>
#include <string>

#include "platform/credential_vault.h"

namespace korvane::bench {

class BenchVault final : public platform::CredentialVault {
 public:
  std::expected<std::optional<std::string>, platform::VaultError> read_secret(
      const platform::VaultEntry& entry) override {
    auto found = secrets_.find(entry.target_name);
    // An absent entry is a success holding an empty optional, not an error.
    if (found == secrets_.end()) return std::optional<std::string>{};
    return found->second;
  }
  std::expected<void, platform::VaultError> write_secret(const platform::VaultEntry& entry,
                                                        std::string_view secret) override {
    secrets_[entry.target_name] = std::string(secret);
    return {};
  }
  std::expected<bool, platform::VaultError> delete_secret(const platform::VaultEntry& entry) override {
    // False means there was nothing under that name.
    return secrets_.erase(entry.target_name) > 0;
  }

 private:
  std::map<std::string, std::string> secrets_;
};

}  // namespace korvane::bench
