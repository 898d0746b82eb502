#pragma once
#include "commands/command_table.h"

namespace korvane::operations {

// An area's snapshot (`apiBaseUrl`, `area`): the SnapshotEnvelope.
[[nodiscard]] commands::CommandResult load_operational_snapshot_command(const commands::CommandInput& input);
// A queued operational change (`apiBaseUrl`, `mutation`): the MutationResult.
[[nodiscard]] commands::CommandResult submit_operational_mutation_command(const commands::CommandInput& input);
// A stay's folio (`apiBaseUrl`, `stayId`): summary, payment methods, approvers.
[[nodiscard]] commands::CommandResult load_front_desk_detail_command(const commands::CommandInput& input);
// One front-desk action (`apiBaseUrl`, `action`): the cloud's reply as it came.
[[nodiscard]] commands::CommandResult submit_front_desk_action_command(const commands::CommandInput& input);

// Adds the four hotel-operations commands.
void register_operations_commands(commands::CommandTable& table);

}  // namespace korvane::operations
