#include "app/desktop_commands.h"

#include <cstdio>
#include <cstdlib>

#include "app/pos_commands.h"
#include "app/session_commands.h"
#include "app/store_commands.h"
#include "app/sync_commands.h"
#include "printer/printer_commands.h"

namespace korvane::app {

namespace {

// The printer area reports a failed registration instead of ending the
// process itself; a failure here is a mistake in its list of names.
void register_printer_area(CommandTable& table) {
  if (printer::register_printer_commands(table)) return;
  std::fputs("printer commands cannot be registered\n", stderr);
  std::abort();
}

// One line per area; the area's own file lists its commands.
constexpr AreaRegistration kAreaRegistrations[] = {
    &register_session_commands,
    &register_store_commands,
    &register_sync_commands,
    &register_pos_commands,
    &register_printer_area,
};

}  // namespace

std::span<const AreaRegistration> area_registrations() { return kAreaRegistrations; }

CommandTable desktop_command_table() {
  CommandTable table;
  for (const AreaRegistration registration : kAreaRegistrations) registration(table);
  return table;
}

}  // namespace korvane::app
