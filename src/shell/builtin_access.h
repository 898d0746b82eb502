#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace korvane::shell {

// Commands of the shell itself carry this prefix ("plugin:window|title");
// every other name is one of the program's own commands and goes to the
// dispatcher unchecked.
inline constexpr std::string_view BUILTIN_COMMAND_PREFIX = "plugin:";

inline bool is_builtin_command(std::string_view name) {
  return name.starts_with(BUILTIN_COMMAND_PREFIX);
}

// One allowed built-in command for one window, for pages of the local origin only.
struct BuiltinCommandGrant {
  std::string_view command;
  std::string_view window;
};

struct BuiltinAccessTable {
  std::span<const BuiltinCommandGrant> grants;
};

// The fixed grant of window "main": read-only application and window queries
// plus the maximise toggle.
const BuiltinAccessTable& builtin_access_table();

// Ok when `table` allows `command` for `window` from a page of `local_origin`;
// otherwise "Command " + command + " not allowed by ACL".
std::expected<void, std::string> check_builtin_command(const BuiltinAccessTable& table,
                                                       std::string_view window,
                                                       std::string_view command,
                                                       bool local_origin = true);

// The fixed table, window "main", local origin.
std::expected<void, std::string> check_builtin_command(std::string_view command);

}  // namespace korvane::shell
