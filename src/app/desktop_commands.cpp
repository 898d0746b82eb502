/*
 * Builds the program's command table by running a fixed list of area registrations over an empty
 * table. The list has static storage, so the span handed to callers stays valid for the whole run.
 */
#include "app/desktop_commands.h"

#include "app/session_commands.h"
#include "app/store_commands.h"
#include "app/sync_commands.h"
#include "communications/communication_commands.h"
#include "finance/finance_commands.h"
#include "operations/operations_commands.h"
#include "pos/pos_commands.h"
#include "printer/printer_commands.h"

namespace korvane::app {

namespace {

// One line per area; the area's own file lists its commands.
constexpr AreaRegistration kAreaRegistrations[] = {
    &register_session_commands,
    &register_store_commands,
    &register_sync_commands,
    &printer::register_printer_commands,
    &finance::register_finance_commands,
    &communications::register_communication_commands,
    &operations::register_operations_commands,
    &pos::register_pos_commands,
};

}  // namespace

std::span<const AreaRegistration> area_registrations() { return kAreaRegistrations; }

// Registrations run in list order on the same table. The caller must keep the returned value
// alive, since Dispatcher stores only a reference to it.
commands::CommandTable desktop_command_table() {
  commands::CommandTable table;
  for (const AreaRegistration registration : kAreaRegistrations) registration(table);
  return table;
}

}  // namespace korvane::app
