/*
 * Builds a table of fourteen commands by pairing each name with its body. Every pair goes through
 * add, which ends the process when the table refuses it, so a table that is returned holds all the
 * entries listed.
 */
#include "app/production_commands.h"

#include <cstdio>
#include <cstdlib>

#include "app/operations_commands.h"
#include "app/session_commands.h"
#include "app/store_commands.h"
#include "app/sync_commands.h"

namespace korvane::app {

namespace {

// Refusal is treated as a programming mistake, not a runtime condition: nothing is returned to the
// caller and no partly filled table survives.
void add(CommandTable& table, std::string_view name, CommandBody body) {
  // A name without a signature, or registered twice, is a mistake in this file.
  if (!register_command(table, name, std::move(body))) {
    // A string_view need not end in a null byte, so the length is passed as the precision, which
    // printf expects as an int.
    std::fprintf(stderr, "command %.*s cannot be registered\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
}

}  // namespace

// One line per built command; see command_table.cpp for how to add one.
CommandTable production_command_table() {
  CommandTable table;
  // Listing a name twice, say login_desktop, would make the second add abort at start-up.
  add(table, "get_desktop_status", &get_desktop_status_command);
  add(table, "get_desktop_outbox", &get_desktop_outbox_command);
  add(table, "retry_desktop_operation", &retry_desktop_operation_command);
  add(table, "discard_desktop_operation", &discard_desktop_operation_command);
  add(table, "login_desktop", &login_desktop_command);
  add(table, "restore_desktop_session", &restore_desktop_session_command);
  add(table, "unlock_desktop", &unlock_desktop_command);
  add(table, "logout_desktop", &logout_desktop_command);
  add(table, "check_cloud_health", &check_cloud_health_command);
  add(table, "sync_desktop_outbox", &sync_desktop_outbox_command);
  add(table, "load_operational_snapshot", &load_operational_snapshot_command);
  add(table, "submit_operational_mutation", &submit_operational_mutation_command);
  add(table, "load_front_desk_detail", &load_front_desk_detail_command);
  add(table, "submit_front_desk_action", &submit_front_desk_action_command);
  return table;
}

}  // namespace korvane::app
