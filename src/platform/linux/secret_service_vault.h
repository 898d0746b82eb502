#pragma once
#include "platform/credential_vault.h"

namespace korvane::platform {

// The credential vault on Linux: one Secret Service item per (service,
// account) in the default collection, with the attributes "service" and
// "user" and the label account + "." + service. It never asks the user for
// anything: a locked collection is an error, as is a missing bus, a missing
// secrets provider or a missing default collection.
class SecretServiceVault final : public CredentialVault {
 public:
  [[nodiscard]] std::expected<std::optional<std::string>, VaultError> read_secret(
      const VaultEntry& entry) override;
  [[nodiscard]] std::expected<void, VaultError> write_secret(const VaultEntry& entry,
                                                            std::string_view secret) override;
  [[nodiscard]] std::expected<bool, VaultError> delete_secret(const VaultEntry& entry) override;
};

}  // namespace korvane::platform
