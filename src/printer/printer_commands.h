#pragma once
#include "commands/command_table.h"

namespace korvane::printer {

// Registers list_thermal_printers and print_thermal_receipt. Both use the
// spooler held in the managed state.
void register_printer_commands(commands::CommandTable& table);

}  // namespace korvane::printer
