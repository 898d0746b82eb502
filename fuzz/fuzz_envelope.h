#pragma once
// What the two envelope targets share: the workstation key they seal with
// (the seeds under corpus/ are sealed with it too) and which fixed message a
// damaged "enc:v1:" envelope must fail with.
#include <string_view>

#include "crypto/base64.h"
#include "crypto/data_protection_key.h"
#include "crypto/envelope.h"

namespace korvane::fuzzing {

// 00 01 02 ... 1f; the context of an outbox row "op-1".
inline crypto::DataProtectionKey fuzz_key() {
  crypto::DataProtectionKey key;
  for (std::size_t i = 0; i < key.bytes.size(); ++i) key.bytes[i] = static_cast<unsigned char>(i);
  return key;
}
inline constexpr std::string_view kFuzzContext = "operation:op-1";

inline constexpr std::string_view kUnsupportedFormat =
    "The protected local payload uses an unsupported encryption format.";
inline constexpr std::string_view kInvalidData = "The protected local payload contains invalid encrypted data.";
inline constexpr std::string_view kIncomplete = "The protected local payload is incomplete.";
inline constexpr std::string_view kIntegrityFailed = "The protected local payload failed integrity verification.";

// The failure an envelope that did not open must report, judged from its
// form alone: tag, Base64, length, then integrity.
inline std::string_view expected_envelope_failure(std::string_view envelope) {
  if (!envelope.starts_with(crypto::ENVELOPE_PREFIX)) return kUnsupportedFormat;
  auto body = crypto::base64_decode(envelope.substr(crypto::ENVELOPE_PREFIX.size()));
  if (!body) return kInvalidData;
  if (body->size() <= crypto::kEnvelopeNonceSize) return kIncomplete;
  return kIntegrityFailed;
}

}  // namespace korvane::fuzzing
