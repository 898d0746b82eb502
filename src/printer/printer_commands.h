#pragma once
#include "app/command_table.h"

namespace korvane::printer {

// Registers list_thermal_printers and print_thermal_receipt. Both use the
// spooler held in the managed state.
void register_printer_commands(app::CommandTable& table);

}  // namespace korvane::printer
