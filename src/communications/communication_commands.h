#pragma once
#include "app/command_table.h"

namespace korvane::communications {

// Registers the six staff-communications commands.
void register_communication_commands(app::CommandTable& table);

}  // namespace korvane::communications
