#include "finance/finance_commands.h"

#include "app/app_state.h"
#include "finance/owner_house.h"

namespace korvane::finance {

namespace {

app::CommandResult load_owner_house_command(const app::CommandInput& input) {
  const auto& arguments = input.arguments;
  return app::carried_reply(load_owner_house(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                arguments.text("month")));
}

app::CommandResult settle_owner_house_command(const app::CommandInput& input) {
  const auto& arguments = input.arguments;
  return app::carried_reply(settle_owner_house(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                  arguments.value("payload")));
}

app::CommandResult reverse_owner_house_command(const app::CommandInput& input) {
  const auto& arguments = input.arguments;
  return app::carried_reply(reverse_owner_house(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                   arguments.text("transactionId"), arguments.text("reason")));
}

}  // namespace

void register_finance_commands(app::CommandTable& table) {
  app::add_command(table, "load_owner_house", &load_owner_house_command);
  app::add_command(table, "settle_owner_house", &settle_owner_house_command);
  app::add_command(table, "reverse_owner_house", &reverse_owner_house_command);
}

}  // namespace korvane::finance
