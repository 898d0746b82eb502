/*
 * Decides whether a page may run one of the shell's built-in commands by looking for an exact
 * command and window pair in a list of grants. Whatever has no row is refused, so adding a command
 * elsewhere does not open it to pages. The one-argument overload supplies the fixed table and
 * passes it to the full check, so both give the same answers and the same error text.
 */
#include "shell/builtin_access.h"

#include <algorithm>
#include <array>

namespace korvane::shell {
namespace {

// Rows hold the full name with its "plugin:" prefix, because the check compares whole strings and
// knows no wildcards.
constexpr std::array GRANTS{
    BuiltinCommandGrant{"plugin:app|name", "main"},
    BuiltinCommandGrant{"plugin:app|version", "main"},
    BuiltinCommandGrant{"plugin:app|identifier", "main"},
    BuiltinCommandGrant{"plugin:window|title", "main"},
    BuiltinCommandGrant{"plugin:window|inner_size", "main"},
    BuiltinCommandGrant{"plugin:window|outer_size", "main"},
    BuiltinCommandGrant{"plugin:window|inner_position", "main"},
    BuiltinCommandGrant{"plugin:window|outer_position", "main"},
    BuiltinCommandGrant{"plugin:window|scale_factor", "main"},
    BuiltinCommandGrant{"plugin:window|is_maximized", "main"},
    BuiltinCommandGrant{"plugin:window|is_minimized", "main"},
    BuiltinCommandGrant{"plugin:window|is_fullscreen", "main"},
    BuiltinCommandGrant{"plugin:window|is_focused", "main"},
    BuiltinCommandGrant{"plugin:window|is_decorated", "main"},
    BuiltinCommandGrant{"plugin:window|is_resizable", "main"},
    BuiltinCommandGrant{"plugin:window|is_visible", "main"},
    // The one state change granted: double-clicking a drag region maximises.
    BuiltinCommandGrant{"plugin:window|toggle_maximize", "main"},
};

// The span views GRANTS without copying it, so the array has to keep static storage.
const BuiltinAccessTable TABLE{GRANTS};

}  // namespace

const BuiltinAccessTable& builtin_access_table() { return TABLE; }

std::expected<void, std::string> check_builtin_command(const BuiltinAccessTable& table,
                                                       std::string_view window,
                                                       std::string_view command,
                                                       bool local_origin) {
  // A page of another origin is refused before the rows are looked at. From a local page,
  // "plugin:window|title" passes for "main" but fails for a window called "other".
  const bool allowed =
      local_origin && std::ranges::any_of(table.grants, [&](const BuiltinCommandGrant& grant) {
        return grant.command == command && grant.window == window;
      });
  if (allowed) return {};
  return std::unexpected("Command " + std::string(command) + " not allowed by ACL");
}

std::expected<void, std::string> check_builtin_command(std::string_view command) {
  return check_builtin_command(TABLE, "main", command, true);
}

}  // namespace korvane::shell
