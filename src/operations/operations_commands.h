#pragma once
#include "app/command_table.h"

namespace korvane::app {

// An area's snapshot (`apiBaseUrl`, `area`): the SnapshotEnvelope.
[[nodiscard]] CommandResult load_operational_snapshot_command(const CommandInput& input);
// A queued operational change (`apiBaseUrl`, `mutation`): the MutationResult.
[[nodiscard]] CommandResult submit_operational_mutation_command(const CommandInput& input);
// A stay's folio (`apiBaseUrl`, `stayId`): summary, payment methods, approvers.
[[nodiscard]] CommandResult load_front_desk_detail_command(const CommandInput& input);
// One front-desk action (`apiBaseUrl`, `action`): the cloud's reply as it came.
[[nodiscard]] CommandResult submit_front_desk_action_command(const CommandInput& input);

// Adds the four hotel-operations commands.
void register_operations_commands(CommandTable& table);

}  // namespace korvane::app
