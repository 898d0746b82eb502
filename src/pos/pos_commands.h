#pragma once
#include "app/command_table.h"

namespace korvane::pos {

// The seven point-of-sale and production commands; every one takes
// `apiBaseUrl` and `outlet`.
[[nodiscard]] app::CommandResult load_pos_bootstrap_command(const app::CommandInput& input);
[[nodiscard]] app::CommandResult load_pos_order_history_command(const app::CommandInput& input);
[[nodiscard]] app::CommandResult submit_pos_order_command(const app::CommandInput& input);
[[nodiscard]] app::CommandResult complete_pos_order_command(const app::CommandInput& input);
[[nodiscard]] app::CommandResult void_pos_order_command(const app::CommandInput& input);
[[nodiscard]] app::CommandResult load_production_orders_command(const app::CommandInput& input);
[[nodiscard]] app::CommandResult update_production_status_command(const app::CommandInput& input);

// Adds the seven to the table (one line in app/desktop_commands.cpp).
void register_pos_commands(app::CommandTable& table);

}  // namespace korvane::pos
