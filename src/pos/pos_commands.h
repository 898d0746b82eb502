#pragma once
#include "commands/command_table.h"

namespace korvane::pos {

// The seven point-of-sale and production commands; every one takes
// `apiBaseUrl` and `outlet`.
[[nodiscard]] commands::CommandResult load_pos_bootstrap_command(const commands::CommandInput& input);
[[nodiscard]] commands::CommandResult load_pos_order_history_command(const commands::CommandInput& input);
[[nodiscard]] commands::CommandResult submit_pos_order_command(const commands::CommandInput& input);
[[nodiscard]] commands::CommandResult complete_pos_order_command(const commands::CommandInput& input);
[[nodiscard]] commands::CommandResult void_pos_order_command(const commands::CommandInput& input);
[[nodiscard]] commands::CommandResult load_production_orders_command(const commands::CommandInput& input);
[[nodiscard]] commands::CommandResult update_production_status_command(const commands::CommandInput& input);

// Adds the seven to the table (one line in app/desktop_commands.cpp).
void register_pos_commands(commands::CommandTable& table);

}  // namespace korvane::pos
