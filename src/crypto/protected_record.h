#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "auth/local_session_profile.h"
#include "crypto/data_protection_key.h"

namespace korvane::crypto {

// Seals the profile's JSON into a bare envelope (no JSON quoting).
[[nodiscard]] std::expected<std::string, std::string> protect_record(
    const DataProtectionKey& key, const auth::LocalSessionProfile& profile, std::string_view context);

[[nodiscard]] std::expected<auth::LocalSessionProfile, std::string> unprotect_record(
    const DataProtectionKey& key, std::string_view envelope, std::string_view context);

}  // namespace korvane::crypto
