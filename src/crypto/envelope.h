#pragma once
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "crypto/data_protection_key.h"
#include "crypto/secure_bytes.h"

namespace korvane::crypto {

// Format tag and version of a sealed payload: "enc:v1:" followed by Base64 of
// nonce (12 bytes), AES-256-GCM ciphertext and tag (16 bytes). The context
// is bound as associated data and is not stored.
inline constexpr std::string_view ENVELOPE_PREFIX = "enc:v1:";
inline constexpr std::size_t kEnvelopeNonceSize = 12;
inline constexpr std::size_t kEnvelopeTagSize = 16;

[[nodiscard]] std::expected<std::string, std::string> encrypt_payload(
    const DataProtectionKey& key, std::span<const unsigned char> plaintext, std::string_view context);

[[nodiscard]] std::expected<SecureBytes, std::string> decrypt_payload(const DataProtectionKey& key,
                                                                      std::string_view envelope,
                                                                      std::string_view context);

}  // namespace korvane::crypto
