#include "app/sync_commands.h"

#include "commands/app_state.h"
#include "app/store_commands.h"
#include "auth/cloud_call.h"
#include "database/store_checkpoint.h"
#include "sync/cloud_health.h"
#include "sync/outbox_records.h"
#include "sync/outbox_sync.h"

namespace korvane::app {

commands::CommandResult check_cloud_health_command(const commands::CommandInput& input) {
  auto api = sync::read_health_base(input.arguments.text("apiBaseUrl"));
  if (!api) return std::unexpected(commands::CommandError(std::move(api.error())));
  auto health = sync::check_cloud_health(*api);
  if (!health) return std::unexpected(commands::CommandError(std::move(health.error())));
  return sync::cloud_health_json(*health);
}

commands::CommandResult sync_desktop_outbox_command(const commands::CommandInput& input) {
  auto operations =
      sync::sync_desktop_outbox(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl"));
  // What the run wrote moves into the store file itself now, so a crash or
  // a lost "-wal" file costs at most the work since this run.
  (void)database::checkpoint_store(*input.database);
  if (!operations) return std::unexpected(commands::CommandError(std::move(operations.error())));
  return outbox_list_reply(*operations);
}

void register_sync_commands(commands::CommandTable& table) {
  commands::add_command(table, "check_cloud_health", &check_cloud_health_command);
  commands::add_command(table, "sync_desktop_outbox", &sync_desktop_outbox_command);
}

}  // namespace korvane::app
