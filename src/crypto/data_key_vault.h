#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/data_protection_key.h"

namespace korvane::platform {
class CredentialVault;
}

namespace korvane::crypto {

inline constexpr std::string_view DATA_KEY_SERVICE = "com.tavorendiquist.korvane.erp.data-key";

// The key stored under the device id, nullopt when the vault has no entry.
[[nodiscard]] std::expected<std::optional<DataProtectionKey>, std::string> load_data_key(
    platform::CredentialVault& vault, std::string_view device_id);

// Makes a new random key and saves it in the vault before returning it.
[[nodiscard]] std::expected<DataProtectionKey, std::string> create_data_key(
    platform::CredentialVault& vault, std::string_view device_id);

}  // namespace korvane::crypto
