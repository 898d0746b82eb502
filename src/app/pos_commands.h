#pragma once
#include "app/command_table.h"

namespace korvane::app {

// The seven point-of-sale and production commands; every one takes
// `apiBaseUrl` and `outlet`.
[[nodiscard]] CommandResult load_pos_bootstrap_command(const CommandInput& input);
[[nodiscard]] CommandResult load_pos_order_history_command(const CommandInput& input);
[[nodiscard]] CommandResult submit_pos_order_command(const CommandInput& input);
[[nodiscard]] CommandResult complete_pos_order_command(const CommandInput& input);
[[nodiscard]] CommandResult void_pos_order_command(const CommandInput& input);
[[nodiscard]] CommandResult load_production_orders_command(const CommandInput& input);
[[nodiscard]] CommandResult update_production_status_command(const CommandInput& input);

// Adds the seven to the table.
void register_pos_commands(CommandTable& table);

}  // namespace korvane::app
