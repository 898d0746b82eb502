#include "finance/finance_commands.h"

#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "finance/owner_house.h"

namespace korvane::finance {

namespace {

app::CommandResult reply(std::expected<nlohmann::json, auth::DesktopAuthError> answer) {
  if (!answer) return std::unexpected(app::CommandError(std::move(answer.error())));
  return nlohmann::ordered_json(*answer);
}

app::CommandResult load_owner_house_command(const app::CommandInput& input) {
  const auto& arguments = input.arguments;
  return reply(load_owner_house(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                arguments.text("month")));
}

app::CommandResult settle_owner_house_command(const app::CommandInput& input) {
  const auto& arguments = input.arguments;
  return reply(settle_owner_house(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                  arguments.value("payload")));
}

app::CommandResult reverse_owner_house_command(const app::CommandInput& input) {
  const auto& arguments = input.arguments;
  return reply(reverse_owner_house(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                   arguments.text("transactionId"), arguments.text("reason")));
}

void add(app::CommandTable& table, std::string_view name, app::CommandBody body) {
  // A name without a signature, or registered twice, is a mistake in this file.
  if (!app::register_command(table, name, std::move(body))) {
    std::fprintf(stderr, "command %.*s cannot be registered\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
}

}  // namespace

void register_finance_commands(app::CommandTable& table) {
  add(table, "load_owner_house", &load_owner_house_command);
  add(table, "settle_owner_house", &settle_owner_house_command);
  add(table, "reverse_owner_house", &reverse_owner_house_command);
}

}  // namespace korvane::finance
