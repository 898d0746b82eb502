#pragma once
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_reader.h"
#include "crypto/data_protection_key.h"

namespace korvane::crypto {

// Seals a JSON value into its column form: the envelope written as a JSON
// string literal, so the column's json_valid check keeps holding.
[[nodiscard]] std::expected<std::string, std::string> protect_value(const DataProtectionKey& key,
                                                                    const nlohmann::json& value,
                                                                    std::string_view context);

// The same for checked JSON text, sealed as it is (no tree is built and
// written again): for payloads that are only passed on.
[[nodiscard]] std::expected<std::string, std::string> protect_checked_json(const DataProtectionKey& key,
                                                                           const common::CheckedJson& value,
                                                                           std::string_view context);

// Opens a column written by protect_value. The plaintext must be one JSON
// value nested at most 127 levels deep.
[[nodiscard]] std::expected<nlohmann::json, std::string> unprotect_value(const DataProtectionKey& key,
                                                                         std::string_view column_text,
                                                                         std::string_view context);

// The same, answering the plaintext as checked JSON text (the strict rules,
// without building the value) for payloads that are only passed on.
[[nodiscard]] std::expected<common::CheckedJson, std::string> unprotect_checked_json(const DataProtectionKey& key,
                                                                             std::string_view column_text,
                                                                             std::string_view context);

}  // namespace korvane::crypto
