#pragma once
#include "commands/command_table.h"

namespace korvane::app {

// The session commands, each answering a DesktopSession (restore also null,
// sign-out only null) or a DesktopAuthError.

// Sign-in (`apiBaseUrl`, `email`, `password`, `rememberDevice`).
[[nodiscard]] commands::CommandResult login_desktop_command(const commands::CommandInput& input);
// Session restore at start-up (`apiBaseUrl`).
[[nodiscard]] commands::CommandResult restore_desktop_session_command(const commands::CommandInput& input);
// Offline unlock (`password`); on a worker, as the keyring and Argon2 may
// take seconds and the window must not wait on them.
[[nodiscard]] commands::CommandResult unlock_desktop_command(const commands::CommandInput& input);
// Sign-out (`apiBaseUrl`).
[[nodiscard]] commands::CommandResult logout_desktop_command(const commands::CommandInput& input);

// Adds the four session commands.
void register_session_commands(commands::CommandTable& table);

}  // namespace korvane::app
