#pragma once
#include "commands/command_table.h"

namespace korvane::communications {

// Registers the six staff-communications commands.
void register_communication_commands(commands::CommandTable& table);

}  // namespace korvane::communications
