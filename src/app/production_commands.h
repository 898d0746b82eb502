#pragma once
#include "app/command_table.h"

namespace korvane::app {

// The executable's table: every command whose body is built. A command
// missing here answers "Command <name> not found".
[[nodiscard]] CommandTable production_command_table();

}  // namespace korvane::app
