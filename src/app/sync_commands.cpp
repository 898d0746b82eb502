#include "app/sync_commands.h"

#include "app/app_state.h"
#include "sync/cloud_health.h"
#include "sync/outbox_records.h"
#include "sync/outbox_sync.h"

namespace korvane::app {

CommandResult check_cloud_health_command(const CommandInput& input) {
  auto health = sync::check_cloud_health(input.arguments.text("apiBaseUrl"));
  if (!health) return std::unexpected(CommandError(std::move(health.error())));
  return sync::cloud_health_json(*health);
}

CommandResult sync_desktop_outbox_command(const CommandInput& input) {
  auto operations = sync::sync_desktop_outbox(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl"));
  if (!operations) return std::unexpected(CommandError(std::move(operations.error())));
  return sync::outbox_operations_json(*operations);
}

}  // namespace korvane::app
