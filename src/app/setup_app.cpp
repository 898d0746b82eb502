#include "app/setup_app.h"

#include <filesystem>
#include <system_error>

#include "database/open_database.h"
#include "platform/app_data_dir.h"
#include "shell/shell_config.h"

namespace korvane::app {

std::expected<void, std::string> setup_app(AppState& state) {
  auto folder = platform::resolve_app_data_dir(shell::IDENTIFIER);
  if (!folder) return std::unexpected(folder.error());

  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return std::unexpected(error.message());
  // create_directories succeeds silently when a file already stands there.
  if (!std::filesystem::is_directory(*folder, error)) {
    return std::unexpected(std::make_error_code(std::errc::not_a_directory).message());
  }

  auto database = database::open_database(*folder / STORE_FILE_NAME, *state.vault);
  if (!database) return std::unexpected(database.error());
  state.database = std::move(*database);
  return {};
}

}  // namespace korvane::app
