/*
 * Binds the owner-house operations to command names. Each handler picks its arguments out of the
 * command input, passes them with the database and vault to the matching operation, and turns the
 * answer into a command result through carried_reply. Permission and input checks happen inside
 * those operations, not here.
 */
#include "finance/finance_commands.h"

#include "commands/app_state.h"
#include "finance/owner_house.h"

namespace korvane::finance {

namespace {

commands::CommandResult load_owner_house_command(const commands::CommandInput& input) {
  const auto& arguments = input.arguments;
  return commands::carried_reply(load_owner_house(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                arguments.text("month")));
}

commands::CommandResult settle_owner_house_command(const commands::CommandInput& input) {
  const auto& arguments = input.arguments;
  // The payload is handed on as JSON, not text, so check_settlement can test the type of each
  // member.
  return commands::carried_reply(settle_owner_house(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                  arguments.value("payload")));
}

commands::CommandResult reverse_owner_house_command(const commands::CommandInput& input) {
  const auto& arguments = input.arguments;
  return commands::carried_reply(reverse_owner_house(*input.database, *input.state.vault, arguments.text("apiBaseUrl"),
                                   arguments.text("transactionId"), arguments.text("reason")));
}

}  // namespace

// The handlers have internal linkage, so this table is how they are reached from outside.
void register_finance_commands(commands::CommandTable& table) {
  commands::add_command(table, "load_owner_house", &load_owner_house_command);
  commands::add_command(table, "settle_owner_house", &settle_owner_house_command);
  commands::add_command(table, "reverse_owner_house", &reverse_owner_house_command);
}

}  // namespace korvane::finance
