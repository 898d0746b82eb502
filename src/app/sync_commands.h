#pragma once
#include "commands/command_table.h"

namespace korvane::app {

// The cloud health probe (`apiBaseUrl`): the CloudHealth record, or the bare
// sentence of a bad address or a client that cannot be built.
[[nodiscard]] commands::CommandResult check_cloud_health_command(const commands::CommandInput& input);

// One outbox replay run (`apiBaseUrl`): the outbox as left by the run, or
// "DESKTOP_LOCAL_ERROR" with the store's sentence.
[[nodiscard]] commands::CommandResult sync_desktop_outbox_command(const commands::CommandInput& input);

// Adds the health probe and the replay.
void register_sync_commands(commands::CommandTable& table);

}  // namespace korvane::app
