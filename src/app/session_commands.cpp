#include "app/session_commands.h"

#include "app/app_state.h"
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
  auto done = auth::logout_desktop(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl"));
  if (!done) return std::unexpected(CommandError(std::move(done.error())));
  return nlohmann::ordered_json(nullptr);
}

}  // namespace korvane::app
