/*
 * Converts a session profile to JSON and back, and seals that JSON text for local storage.
 * Protecting runs profile, JSON object, text, envelope; unprotecting runs the same steps in
 * reverse and rejects a record that lacks a member. Both directions use the same key constants, so
 * a renamed key makes records already stored unreadable. The plaintext string is wiped in both
 * directions once it has been used.
 */
#include "database/local_session_profile.h"

#include "common/json_reader.h"
#include "common/json_record.h"
#include "common/json_writer.h"
#include "crypto/protected_text.h"
#include "crypto/secure_bytes.h"

namespace korvane::database {

namespace {

constexpr std::string_view kUserId = "userId";
constexpr std::string_view kEmail = "email";
constexpr std::string_view kFirstName = "firstName";
constexpr std::string_view kLastName = "lastName";
constexpr std::string_view kPropertyId = "propertyId";
constexpr std::string_view kPropertyName = "propertyName";
constexpr std::string_view kCurrency = "currency";
constexpr std::string_view kTimezone = "timezone";
constexpr std::string_view kRoles = "roles";
constexpr std::string_view kPermissions = "permissions";
constexpr std::string_view kLastValidatedAt = "lastValidatedAt";

}  // namespace

// An ordered_json keeps members in the order they are assigned, so the order of these lines is the
// order in the text. Reading looks members up by key and does not depend on it.
nlohmann::ordered_json local_session_profile_to_json(const LocalSessionProfile& profile) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object[kUserId] = profile.user_id;
  object[kEmail] = profile.email;
  object[kFirstName] = profile.first_name;
  object[kLastName] = profile.last_name;
  object[kPropertyId] = profile.property_id;
  object[kPropertyName] = profile.property_name;
  object[kCurrency] = profile.currency;
  object[kTimezone] = profile.timezone;
  object[kRoles] = profile.roles;
  object[kPermissions] = profile.permissions;
  object[kLastValidatedAt] = profile.last_validated_at;
  return object;
}

// All or nothing: an object with ten of the eleven members gives nullopt, never a partly filled
// profile. A new field must therefore be added to the writer as well, and records written before
// it will no longer parse unless its absence is accepted here.
std::optional<LocalSessionProfile> local_session_profile_from_json(const nlohmann::json& object) {
  using common::string_list_member;
  using common::string_member;
  auto user_id = string_member(object, kUserId);
  auto email = string_member(object, kEmail);
  auto first_name = string_member(object, kFirstName);
  auto last_name = string_member(object, kLastName);
  auto property_id = string_member(object, kPropertyId);
  auto property_name = string_member(object, kPropertyName);
  auto currency = string_member(object, kCurrency);
  auto timezone = string_member(object, kTimezone);
  auto roles = string_list_member(object, kRoles);
  auto permissions = string_list_member(object, kPermissions);
  auto last_validated_at = string_member(object, kLastValidatedAt);
  if (!user_id || !email || !first_name || !last_name || !property_id || !property_name ||
      !currency || !timezone || !roles || !permissions || !last_validated_at) {
    return std::nullopt;
  }
  // The values are matched to fields by position. Most are strings, so swapping two of them, such
  // as first and last name, would still compile and silently mix up the profile.
  return LocalSessionProfile{std::move(*user_id),       std::move(*email),
                             std::move(*first_name),    std::move(*last_name),
                             std::move(*property_id),   std::move(*property_name),
                             std::move(*currency),      std::move(*timezone),
                             std::move(*roles),         std::move(*permissions),
                             std::move(*last_validated_at)};
}

std::optional<std::string> serialize_local_session_profile(const LocalSessionProfile& profile) {
  return common::write_json(local_session_profile_to_json(profile));
}

// Text that is not readable JSON and JSON without the needed members both end as nullopt, so the
// caller cannot tell them apart.
std::optional<LocalSessionProfile> parse_local_session_profile(std::string_view text) {
  auto value = common::read_json(text);
  if (!value) return std::nullopt;
  return local_session_profile_from_json(*value);
}

namespace {

constexpr std::string_view kEncodeFailed = "The protected local record could not be encoded.";
constexpr std::string_view kInvalidRecord = "The protected local record is invalid.";

}  // namespace

std::expected<std::string, std::string> protect_session_profile(const crypto::DataProtectionKey& key,
                                                                const LocalSessionProfile& profile,
                                                                std::string_view context) {
  auto plaintext = serialize_local_session_profile(profile);
  if (!plaintext) return std::unexpected(std::string(kEncodeFailed));
  auto envelope = crypto::protect_text(key, *plaintext, context);
  // Comes after protect_text, which still needs the text, and before the return, so it runs
  // whether or not sealing succeeded.
  crypto::wipe(*plaintext);
  return envelope;
}

// The context has to be the one given to protect_session_profile. A failure to open the envelope
// passes on the crypto layer's own error, while text that opens but does not parse gives
// kInvalidRecord.
std::expected<LocalSessionProfile, std::string> unprotect_session_profile(const crypto::DataProtectionKey& key,
                                                                          std::string_view envelope,
                                                                          std::string_view context) {
  auto plaintext = crypto::unprotect_text(key, envelope, context);
  if (!plaintext) return std::unexpected(std::move(plaintext.error()));
  auto profile = parse_local_session_profile(*plaintext);
  // Wiped before the profile is checked, so the text of an invalid record does not stay behind on
  // the error return.
  crypto::wipe(*plaintext);
  if (!profile) return std::unexpected(std::string(kInvalidRecord));
  return std::move(*profile);
}

}  // namespace korvane::database
