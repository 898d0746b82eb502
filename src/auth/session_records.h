#pragma once
// The JSON records a session travels in: what the cloud answers at sign-in,
// session check and refresh, and what the session commands hand the page.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/local_session_profile.h"

namespace korvane::auth {

struct AuthUser {
  std::string id;
  std::string email;
  std::string first_name;
  std::string last_name;

  friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

struct AuthProperty {
  std::string id;
  std::string name;
  std::string currency;
  std::string timezone;

  friend bool operator==(const AuthProperty&, const AuthProperty&) = default;
};

// One entry of the cloud's role list: either the bare role key, or an object
// {key, name} whose name is never used (but must be there).
struct ApiRole {
  std::string key;
  std::optional<std::string> name;  // set for the object form only

  friend bool operator==(const ApiRole&, const ApiRole&) = default;
};

struct ApiSession {
  AuthUser user;
  AuthProperty property;
  std::vector<ApiRole> roles;
  std::vector<std::string> permissions;

  friend bool operator==(const ApiSession&, const ApiSession&) = default;
};

enum class SessionConnection { Online, Offline };

[[nodiscard]] std::string_view session_connection_text(SessionConnection connection);

// What the session commands answer the page.
struct DesktopSession {
  AuthUser user;
  AuthProperty property;
  std::vector<std::string> roles;
  std::vector<std::string> permissions;
  SessionConnection connection = SessionConnection::Offline;

  friend bool operator==(const DesktopSession&, const DesktopSession&) = default;
};

// Reads a cloud session body: members in any order, unknown members skipped,
// every member required and of its own type, a member given twice fails.
[[nodiscard]] std::optional<ApiSession> parse_api_session(std::string_view text);

// {user, property, roles, permissions, connection} with the nested records'
// members in declared order.
[[nodiscard]] nlohmann::ordered_json desktop_session_json(const DesktopSession& session);

// Role keys in the cloud's order (repeats kept), the rest copied.
[[nodiscard]] DesktopSession session_from_api_session(const ApiSession& api_session,
                                                      SessionConnection connection);

// The workstation's copy of a validated session, stamped with the Unix
// seconds of the validation.
[[nodiscard]] database::LocalSessionProfile profile_from_session(const DesktopSession& session,
                                                       std::uint64_t validated_at);

// The reverse, for a session rebuilt without the cloud (connection OFFLINE).
[[nodiscard]] DesktopSession session_from_profile(const database::LocalSessionProfile& profile);

// lastValidatedAt as a number: an optional "+" then decimal digits below
// 2^64; anything else reads as 0, which makes the profile as old as can be.
[[nodiscard]] std::uint64_t read_last_validated_at(std::string_view text);

}  // namespace korvane::auth
