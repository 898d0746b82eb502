/*
 * Converts a session between the cloud's JSON body, the record handed to the page and the flat
 * profile kept in the database. A cloud body goes through parse_api_session,
 * session_from_api_session and profile_from_session; session_from_profile leads back without the
 * cloud. Parsing is all or nothing: one missing or mistyped member gives nullopt, never a partly
 * filled session. The functions share no state.
 */
#include "auth/session_records.h"

#include <charconv>

#include "common/json_reader.h"
#include "common/json_record.h"

namespace korvane::auth {

namespace {

using common::string_list_member;
using common::string_member;

// The pointer leads into the object and is valid only while that object lives; null means the key
// is absent, which differs from a member holding JSON null.
const nlohmann::json* find_member(const nlohmann::json& object, std::string_view key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// All four members are read before the test, so the strings are moved only once each is known to
// be there.
std::optional<AuthUser> read_user(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  auto id = string_member(object, "id");
  auto email = string_member(object, "email");
  auto first_name = string_member(object, "firstName");
  auto last_name = string_member(object, "lastName");
  if (!id || !email || !first_name || !last_name) return std::nullopt;
  return AuthUser{std::move(*id), std::move(*email), std::move(*first_name), std::move(*last_name)};
}

std::optional<AuthProperty> read_property(const nlohmann::json& object) {
  if (!object.is_object()) return std::nullopt;
  auto id = string_member(object, "id");
  auto name = string_member(object, "name");
  auto currency = string_member(object, "currency");
  auto timezone = string_member(object, "timezone");
  if (!id || !name || !currency || !timezone) return std::nullopt;
  return AuthProperty{std::move(*id), std::move(*name), std::move(*currency), std::move(*timezone)};
}

// The text form first, then the object form.
std::optional<ApiRole> read_role(const nlohmann::json& entry) {
  // A bare "admin" becomes the key "admin" with no name; the object form needs both members,
  // though only its key is passed on to the session.
  if (entry.is_string()) return ApiRole{entry.get<std::string>(), std::nullopt};
  if (!entry.is_object()) return std::nullopt;
  auto key = string_member(entry, "key");
  auto name = string_member(entry, "name");
  if (!key || !name) return std::nullopt;
  return ApiRole{std::move(*key), std::move(*name)};
}

std::optional<std::vector<ApiRole>> read_roles(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<ApiRole> roles;
  roles.reserve(value.size());
  for (const auto& entry : value) {
    auto role = read_role(entry);
    // One bad entry rejects the whole list, so a role is never dropped silently. An empty array is
    // accepted and gives no roles.
    if (!role) return std::nullopt;
    roles.push_back(std::move(*role));
  }
  return roles;
}

// ordered_json writes members in the order they are added here, whereas plain json would sort them
// by key; moving a line changes the output.
nlohmann::ordered_json user_json(const AuthUser& user) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["id"] = user.id;
  object["email"] = user.email;
  object["firstName"] = user.first_name;
  object["lastName"] = user.last_name;
  return object;
}

nlohmann::ordered_json property_json(const AuthProperty& property) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["id"] = property.id;
  object["name"] = property.name;
  object["currency"] = property.currency;
  object["timezone"] = property.timezone;
  return object;
}

}  // namespace

std::string_view session_connection_text(SessionConnection connection) {
  return connection == SessionConnection::Online ? "ONLINE" : "OFFLINE";
}

std::optional<ApiSession> parse_api_session(std::string_view text) {
  auto value = common::read_json(text);
  if (!value || !value->is_object()) return std::nullopt;
  const nlohmann::json* user_value = find_member(*value, "user");
  const nlohmann::json* property_value = find_member(*value, "property");
  const nlohmann::json* roles_value = find_member(*value, "roles");
  // Tested before the readers below, which dereference these pointers. They point into the parsed
  // document, so it has to stay alive until the records have copied their strings.
  if (user_value == nullptr || property_value == nullptr || roles_value == nullptr) return std::nullopt;
  auto user = read_user(*user_value);
  auto property = read_property(*property_value);
  auto roles = read_roles(*roles_value);
  auto permissions = string_list_member(*value, "permissions");
  if (!user || !property || !roles || !permissions) return std::nullopt;
  return ApiSession{std::move(*user), std::move(*property), std::move(*roles), std::move(*permissions)};
}

nlohmann::ordered_json desktop_session_json(const DesktopSession& session) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["user"] = user_json(session.user);
  object["property"] = property_json(session.property);
  object["roles"] = session.roles;
  object["permissions"] = session.permissions;
  object["connection"] = std::string(session_connection_text(session.connection));
  return object;
}

DesktopSession session_from_api_session(const ApiSession& api_session, SessionConnection connection) {
  DesktopSession session{api_session.user, api_session.property, {}, api_session.permissions, connection};
  session.roles.reserve(api_session.roles.size());
  // Both role forms shrink to the key: "admin" and {"key": "desk", "name": "Front desk"} give
  // "admin", "desk".
  for (const ApiRole& role : api_session.roles) session.roles.push_back(role.key);
  return session;
}

// The fields are filled by position and are nearly all strings, so a swapped pair would still
// compile; the order must follow LocalSessionProfile's declaration. The connection is not stored,
// and the time is kept as decimal text, which read_last_validated_at turns back into a number.
database::LocalSessionProfile profile_from_session(const DesktopSession& session, std::uint64_t validated_at) {
  return database::LocalSessionProfile{session.user.id,          session.user.email,
                             session.user.first_name,  session.user.last_name,
                             session.property.id,      session.property.name,
                             session.property.currency, session.property.timezone,
                             session.roles,            session.permissions,
                             std::to_string(validated_at)};
}

// Copies the profile's fields without looking at its age; applying the 12-hour rule is up to the
// caller.
DesktopSession session_from_profile(const database::LocalSessionProfile& profile) {
  return DesktopSession{
      AuthUser{profile.user_id, profile.email, profile.first_name, profile.last_name},
      AuthProperty{profile.property_id, profile.property_name, profile.currency, profile.timezone},
      profile.roles,
      profile.permissions,
      SessionConnection::Offline};
}

std::uint64_t read_last_validated_at(std::string_view text) {
  // from_chars takes no leading "+", so one is removed here. "+1700000000" reads as 1700000000,
  // while "++5" still has a sign left and gives 0.
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return 0;
  for (const char c : text) {
    // Refuses signs, blanks and letters anywhere, so "12a" gives 0 rather than 12.
    if (c < '0' || c > '9') return 0;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // With only digits left, this catches overflow: 18446744073709551615 is read in full, and
  // 18446744073709551616 gives 0.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace korvane::auth
