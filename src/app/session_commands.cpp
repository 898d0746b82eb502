#include "app/session_commands.h"

#include "app/app_state.h"
#include "auth/cloud_call.h"
#include "auth/login_desktop.h"
#include "auth/logout_desktop.h"
#include "auth/restore_session.h"
#include "auth/session_records.h"
#include "auth/unlock_desktop.h"

namespace korvane::app {

namespace {

CommandResult session_reply(std::expected<auth::DesktopSession, auth::DesktopAuthError> session) {
  if (!session) return std::unexpected(CommandError(std::move(session.error())));
  return auth::desktop_session_json(*session);
}

}  // namespace

CommandResult login_desktop_command(const CommandInput& input) {
  const CommandArguments& arguments = input.arguments;
  return session_reply(auth::login_desktop(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                           arguments.text("email"), arguments.text("password"),
                                           arguments.flag("rememberDevice")));
}

CommandResult restore_desktop_session_command(const CommandInput& input) {
  auto restored = auth::restore_desktop_session(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl"));
  if (!restored) return std::unexpected(CommandError(std::move(restored.error())));
  if (!*restored) return nlohmann::ordered_json(nullptr);
  return auth::desktop_session_json(**restored);
}

CommandResult unlock_desktop_command(const CommandInput& input) {
  return session_reply(auth::unlock_desktop(*input.database, *input.state.vault, input.arguments.text("password")));
}

CommandResult logout_desktop_command(const CommandInput& input) {
  // Sign-out goes on without a usable address (or with another cloud's);
  // only the cloud is not told.
  const auto api = auth::read_api_base(input.arguments.text("apiBaseUrl"));
  auto done = auth::logout_desktop(*input.database, *input.state.vault, api ? &*api : nullptr);
  if (!done) return std::unexpected(CommandError(std::move(done.error())));
  return nlohmann::ordered_json(nullptr);
}

void register_session_commands(CommandTable& table) {
  add_command(table, "login_desktop", &login_desktop_command);
  add_command(table, "restore_desktop_session", &restore_desktop_session_command);
  add_command(table, "unlock_desktop", &unlock_desktop_command);
  add_command(table, "logout_desktop", &logout_desktop_command);
}

}  // namespace korvane::app
