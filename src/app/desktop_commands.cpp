#include "app/desktop_commands.h"

#include "app/pos_commands.h"
#include "app/session_commands.h"
#include "app/store_commands.h"
#include "app/sync_commands.h"

namespace korvane::app {

namespace {

// One line per area; the area's own file lists its commands.
constexpr AreaRegistration kAreaRegistrations[] = {
    &register_session_commands,
    &register_store_commands,
    &register_sync_commands,
    &register_pos_commands,
};

}  // namespace

std::span<const AreaRegistration> area_registrations() { return kAreaRegistrations; }

CommandTable desktop_command_table() {
  CommandTable table;
  for (const AreaRegistration registration : kAreaRegistrations) registration(table);
  return table;
}

}  // namespace korvane::app
