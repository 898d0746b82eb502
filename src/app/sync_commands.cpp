#include "app/sync_commands.h"

#include "app/app_state.h"
#include "app/store_commands.h"
#include "auth/cloud_call.h"
#include "database/store_checkpoint.h"
#include "sync/cloud_health.h"
#include "sync/outbox_records.h"
#include "sync/outbox_sync.h"

namespace korvane::app {

CommandResult check_cloud_health_command(const CommandInput& input) {
  auto api = sync::read_health_base(input.arguments.text("apiBaseUrl"));
  if (!api) return std::unexpected(CommandError(std::move(api.error())));
  auto health = sync::check_cloud_health(*api);
  if (!health) return std::unexpected(CommandError(std::move(health.error())));
  return sync::cloud_health_json(*health);
}

CommandResult sync_desktop_outbox_command(const CommandInput& input) {
  auto operations =
      sync::sync_desktop_outbox(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl"));
  // What the run wrote moves into the store file itself now, so a crash or
  // a lost "-wal" file costs at most the work since this run.
  (void)database::checkpoint_store(*input.database);
  if (!operations) return std::unexpected(CommandError(std::move(operations.error())));
  return outbox_list_reply(*operations);
}

void register_sync_commands(CommandTable& table) {
  add_command(table, "check_cloud_health", &check_cloud_health_command);
  add_command(table, "sync_desktop_outbox", &sync_desktop_outbox_command);
}

}  // namespace korvane::app
