#include "app/setup_app.h"

#include "database/open_database.h"
#include "platform/app_data_dir.h"
#include "platform/instance_lock.h"
#include "platform/private_files.h"
#include "shell/shell_config.h"

namespace korvane::app {

namespace {

std::unexpected<shell::SetupFailure> failed(std::string message) {
  return std::unexpected(shell::SetupFailure{std::move(message), {}});
}

}  // namespace

std::expected<void, shell::SetupFailure> setup_app(commands::AppState& state) {
  auto folder = platform::resolve_app_data_dir(shell::IDENTIFIER);
  if (!folder) return failed(folder.error());

  // Owner-only: the store's ids and outbox are no other local user's business.
  if (auto made = platform::ensure_private_folder(*folder); !made) return failed(made.error());

  // A second copy stops here, before it could open the store and replay the
  // outbox beside the first.
  auto lock = platform::lock_data_folder(*folder);
  if (!lock) return failed(lock.error());
  state.instance_lock = std::move(*lock);

  auto database = database::open_store(*folder / STORE_FILE_NAME, *state.vault);
  if (!database) {
    if (!database.error().store_refused) return failed(std::move(database.error().message));
    return std::unexpected(
        shell::SetupFailure{std::move(database.error().message), std::string(STORE_REFUSED_HEADING)});
  }
  state.database = std::move(*database);
  return {};
}

}  // namespace korvane::app
