#pragma once
#include "commands/command_table.h"

namespace korvane::app {

// Adds one area's built commands to the table.
using AreaRegistration = void (*)(commands::CommandTable&);

// Every area's registration, in one list (desktop_commands.cpp): a new area
// adds its `register_<area>_commands` there, one line.
[[nodiscard]] std::span<const AreaRegistration> area_registrations();

// The executable's table: every command whose body is built. A command
// missing here answers "Command <name> not found".
[[nodiscard]] commands::CommandTable desktop_command_table();

}  // namespace korvane::app
