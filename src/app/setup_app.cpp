#include "app/setup_app.h"

#include "database/open_database.h"
#include "platform/app_data_dir.h"
#include "platform/instance_lock.h"
#include "platform/private_files.h"
#include "shell/shell_config.h"

namespace korvane::app {

std::expected<void, std::string> setup_app(AppState& state) {
  auto folder = platform::resolve_app_data_dir(shell::IDENTIFIER);
  if (!folder) return std::unexpected(folder.error());

  // Owner-only: the store's ids and outbox are no other local user's business.
  if (auto made = platform::ensure_private_folder(*folder); !made) return std::unexpected(made.error());

  // A second copy stops here, before it could open the store and replay the
  // outbox beside the first.
  auto lock = platform::lock_data_folder(*folder);
  if (!lock) return std::unexpected(lock.error());
  state.instance_lock = std::move(*lock);

  auto database = database::open_database(*folder / STORE_FILE_NAME, *state.vault);
  if (!database) return std::unexpected(database.error());
  state.database = std::move(*database);
  return {};
}

}  // namespace korvane::app
