#pragma once
#include "commands/command_table.h"

namespace korvane::finance {

// Registers load_owner_house, settle_owner_house and reverse_owner_house.
void register_finance_commands(commands::CommandTable& table);

}  // namespace korvane::finance
