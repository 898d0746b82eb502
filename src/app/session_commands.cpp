/*
 * Bodies of the sign-in, restore, unlock and sign-out commands, and their registration. Each
 * passes the store, the vault and its arguments to the auth layer and turns the outcome into JSON.
 * Failures keep the DesktopAuthError they came with.
 */
#include "app/session_commands.h"

#include "commands/app_state.h"
#include "auth/cloud_call.h"
#include "auth/login_desktop.h"
#include "auth/logout_desktop.h"
#include "auth/restore_session.h"
#include "auth/session_records.h"
#include "auth/unlock_desktop.h"

namespace korvane::app {

namespace {

// Shared by sign-in and unlock, where success always carries a session; restore can succeed
// without one and so builds its own reply.
commands::CommandResult session_reply(std::expected<auth::DesktopSession, auth::DesktopAuthError> session) {
  if (!session) return std::unexpected(commands::CommandError(std::move(session.error())));
  return auth::desktop_session_json(*session);
}

}  // namespace

// The dispatcher wipes the arguments, password included, once the body has returned, so nothing
// here may keep a view of them for later.
commands::CommandResult login_desktop_command(const commands::CommandInput& input) {
  const commands::CommandArguments& arguments = input.arguments;
  return session_reply(auth::login_desktop(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                           arguments.text("email"), arguments.text("password"),
                                           arguments.flag("rememberDevice")));
}

commands::CommandResult restore_desktop_session_command(const commands::CommandInput& input) {
  auto restored = auth::restore_desktop_session(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl"));
  if (!restored) return std::unexpected(commands::CommandError(std::move(restored.error())));
  // The outer expected says whether restoring failed, the inner value whether there was a session.
  // Having none is a success, and the page receives null rather than an error.
  if (!*restored) return nlohmann::ordered_json(nullptr);
  return auth::desktop_session_json(**restored);
}

// Takes only the password: no cloud address is read.
commands::CommandResult unlock_desktop_command(const commands::CommandInput& input) {
  return session_reply(auth::unlock_desktop(*input.database, *input.state.vault, input.arguments.text("password")));
}

commands::CommandResult logout_desktop_command(const commands::CommandInput& input) {
  // Sign-out goes on without a usable address (or with another cloud's);
  // only the cloud is not told.
  const auto api = auth::read_api_base(input.arguments.text("apiBaseUrl"));
  // The pointer refers to the local above, so it is valid only during this call. Null stands for
  // an address that could not be read.
  auto done = auth::logout_desktop(*input.database, *input.state.vault, api ? &*api : nullptr);
  if (!done) return std::unexpected(commands::CommandError(std::move(done.error())));
  return nlohmann::ordered_json(nullptr);
}

void register_session_commands(commands::CommandTable& table) {
  commands::add_command(table, "login_desktop", &login_desktop_command);
  commands::add_command(table, "restore_desktop_session", &restore_desktop_session_command);
  commands::add_command(table, "unlock_desktop", &unlock_desktop_command);
  commands::add_command(table, "logout_desktop", &logout_desktop_command);
}

}  // namespace korvane::app
