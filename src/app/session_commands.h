#pragma once
#include "app/command_table.h"

namespace korvane::app {

// The session commands, each answering a DesktopSession (restore also null,
// sign-out only null) or a DesktopAuthError.

// Sign-in (`apiBaseUrl`, `email`, `password`, `rememberDevice`).
[[nodiscard]] CommandResult login_desktop_command(const CommandInput& input);
// Session restore at start-up (`apiBaseUrl`).
[[nodiscard]] CommandResult restore_desktop_session_command(const CommandInput& input);
// Offline unlock (`password`); on a worker, as the keyring and Argon2 may
// take seconds and the window must not wait on them.
[[nodiscard]] CommandResult unlock_desktop_command(const CommandInput& input);
// Sign-out (`apiBaseUrl`).
[[nodiscard]] CommandResult logout_desktop_command(const CommandInput& input);

// Adds the four session commands.
void register_session_commands(CommandTable& table);

}  // namespace korvane::app
