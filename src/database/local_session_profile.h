#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "crypto/data_protection_key.h"

namespace korvane::database {

// The signed-in user as the workstation keeps it, sealed in the store. JSON
// keys, in this order: userId, email, firstName, lastName, propertyId,
// propertyName, currency, timezone, roles, permissions, lastValidatedAt.
struct LocalSessionProfile {
  std::string user_id;
  std::string email;
  std::string first_name;
  std::string last_name;
  std::string property_id;
  std::string property_name;
  std::string currency;
  std::string timezone;
  std::vector<std::string> roles;
  std::vector<std::string> permissions;
  // Unix seconds of the last cloud validation, as decimal text.
  std::string last_validated_at;

  friend bool operator==(const LocalSessionProfile&, const LocalSessionProfile&) = default;
};

// The eleven keys in declared order.
[[nodiscard]] nlohmann::ordered_json local_session_profile_to_json(const LocalSessionProfile& profile);

// Every member required, of its own JSON type (null never accepted); other
// members skipped whatever their value.
[[nodiscard]] std::optional<LocalSessionProfile> local_session_profile_from_json(
    const nlohmann::json& object);

// Compact JSON text; nullopt only when a text is not valid UTF-8.
[[nodiscard]] std::optional<std::string> serialize_local_session_profile(
    const LocalSessionProfile& profile);

// Reads the text written above; members in any order, surrounding white
// space allowed, a member given twice or missing fails the read.
[[nodiscard]] std::optional<LocalSessionProfile> parse_local_session_profile(std::string_view text);

// Seals the profile's JSON into a bare envelope (no JSON quoting) under
// `context`; "The protected local record could not be encoded." when a text
// is not UTF-8.
[[nodiscard]] std::expected<std::string, std::string> protect_session_profile(
    const crypto::DataProtectionKey& key, const LocalSessionProfile& profile, std::string_view context);

// Opens what protect_session_profile sealed; "The protected local record is
// invalid." when the opened text is no profile.
[[nodiscard]] std::expected<LocalSessionProfile, std::string> unprotect_session_profile(
    const crypto::DataProtectionKey& key, std::string_view envelope, std::string_view context);

}  // namespace korvane::database
