#pragma once
// Sealing a text (a record's JSON) into a bare envelope, for columns that
// hold the envelope itself rather than a JSON string.
#include <expected>
#include <string>
#include <string_view>

#include "crypto/data_protection_key.h"

namespace korvane::crypto {

// The "enc:v1:" envelope of `plaintext` under `context`.
[[nodiscard]] std::expected<std::string, std::string> protect_text(const DataProtectionKey& key,
                                                                   std::string_view plaintext,
                                                                   std::string_view context);

// The text sealed under `context`; the envelope's own message when it does
// not open. The caller wipes the text when it held a secret.
[[nodiscard]] std::expected<std::string, std::string> unprotect_text(const DataProtectionKey& key,
                                                                     std::string_view envelope,
                                                                     std::string_view context);

}  // namespace korvane::crypto
