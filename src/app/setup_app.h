#pragma once
#include <expected>
#include <string>

#include "commands/app_state.h"
#include "shell/shell.h"

namespace korvane::app {

inline constexpr std::string_view STORE_FILE_NAME = "vardeliqo-desktop.sqlite3";

// Heading of the message window shown when the store file is refused.
inline constexpr std::string_view STORE_REFUSED_HEADING =
    "Korvane ERP Desktop cannot open this workstation's local data";

// The setup hook: creates the application data folder, opens the store in it
// and registers the handle in `state`. The error's message is the failing
// step's text; a refused store file also carries the heading, so the user is
// told in a window as well.
[[nodiscard]] std::expected<void, shell::SetupFailure> setup_app(commands::AppState& state);

}  // namespace korvane::app
