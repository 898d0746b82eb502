#pragma once
#include <vector>

#include "commands/command_table.h"
#include "database/outbox_queue.h"

namespace korvane::app {

// The synchronous commands that answer from the store alone.

// The workstation status; a store failure is answered as its bare sentence.
[[nodiscard]] commands::CommandResult get_desktop_status_command(const commands::CommandInput& input);

// The signed-in user's own outbox rows (none while nobody is signed in); a
// store failure as "DESKTOP_LOCAL_ERROR". Other users' rows are only counted,
// in the status.
[[nodiscard]] commands::CommandResult get_desktop_outbox_command(const commands::CommandInput& input);

// Retry or discard of one conflicted change (`operationId`) of the signed-in
// user, then their outbox rows. DESKTOP_AUTH_REQUIRED while nobody is signed
// in; another user's change is treated as no change at all. A failure of
// either step answers "DESKTOP_LOCAL_ERROR" with that step's sentence; after
// a failed first step the outbox is not listed.
[[nodiscard]] commands::CommandResult retry_desktop_operation_command(const commands::CommandInput& input);
[[nodiscard]] commands::CommandResult discard_desktop_operation_command(const commands::CommandInput& input);

// A listed outbox as the reply of the outbox commands: the list's text with
// each payload carried as stored; "DESKTOP_LOCAL_ERROR" when a stored text
// column is not UTF-8.
[[nodiscard]] commands::CommandResult outbox_list_reply(const std::vector<database::OutboxOperation>& operations);

// Adds the status and outbox commands.
void register_store_commands(commands::CommandTable& table);

}  // namespace korvane::app
