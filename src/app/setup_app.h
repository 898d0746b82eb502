#pragma once
#include <expected>
#include <string>

#include "app/app_state.h"

namespace korvane::app {

inline constexpr std::string_view STORE_FILE_NAME = "vardeliqo-desktop.sqlite3";

// The setup hook: creates the application data folder, opens the store in it
// and registers the handle in `state`. The error is the failing step's text.
[[nodiscard]] std::expected<void, std::string> setup_app(AppState& state);

}  // namespace korvane::app
