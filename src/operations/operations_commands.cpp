/*
 * Connects the hotel-operations functions to the command table. A handler decodes its structured
 * argument, if it has one, borrows the database and vault from the command input, runs the
 * operation and turns the outcome into a command reply. Decoding comes first, so an unreadable
 * area, mutation or action is refused before any cloud request.
 */
#include "operations/operations_commands.h"

#include "commands/app_state.h"
#include "operations/front_desk_actions.h"
#include "operations/front_desk_detail.h"
#include "operations/operational_mutation.h"
#include "operations/operational_snapshot.h"

namespace korvane::operations {

namespace {

// The dispatcher has already decoded the record; this only fails if its
// table and the operations records disagree.
auth::DesktopAuthError undecodable(std::string_view what) {
  // `what` is placed inside the sentence: "operation" gives "The operation could not be read."
  return auth::local_error("The " + std::string(what) + " could not be read.");
}

// Runs `body` with the session's cloud; each request checks the base address.
template <typename Body>
commands::CommandResult with_cloud(const commands::CommandInput& input, Body body) {
  // `cloud` owns nothing: it holds two references and a view of the address. `body` has to finish
  // with it before returning and must not keep it for later work.
  const OperationsCloud cloud{*input.database, *input.state.vault, input.arguments.text("apiBaseUrl")};
  return body(cloud);
}

}  // namespace

commands::CommandResult load_operational_snapshot_command(const commands::CommandInput& input) {
  const auto area = read_area_arg(input.arguments.text("area"));
  if (!area) return std::unexpected(commands::CommandError(undecodable("operational area")));
  // The return type is spelled out because the branches return different types, an unexpected
  // error and the text, which a deduced lambda return type would not allow.
  return with_cloud(input, [&](const OperationsCloud& cloud) -> commands::CommandResult {
    auto envelope = load_operational_snapshot(cloud, *area);
    if (!envelope) return std::unexpected(commands::CommandError(std::move(envelope.error())));
    auto text = snapshot_envelope_text(*envelope);
    if (!text) return std::unexpected(commands::CommandError(undecodable("operational snapshot")));
    return std::move(*text);
  });
}

commands::CommandResult submit_operational_mutation_command(const commands::CommandInput& input) {
  const auto mutation = mutation_input_from_json(input.arguments.value("mutation"));
  if (!mutation) return std::unexpected(commands::CommandError(undecodable("operation")));
  return with_cloud(input, [&](const OperationsCloud& cloud) -> commands::CommandResult {
    auto result = submit_operational_mutation(cloud, *mutation);
    if (!result) return std::unexpected(commands::CommandError(std::move(result.error())));
    return mutation_result_json(*result);
  });
}

commands::CommandResult load_front_desk_detail_command(const commands::CommandInput& input) {
  return with_cloud(input, [&](const OperationsCloud& cloud) {
    // carried_reply takes the whole outcome, failure included, so this handler needs no error
    // branch of its own.
    return commands::carried_reply(load_front_desk_detail(cloud, input.arguments.text("stayId")));
  });
}

commands::CommandResult submit_front_desk_action_command(const commands::CommandInput& input) {
  const auto action = action_input_from_json(input.arguments.value("action"));
  if (!action) return std::unexpected(commands::CommandError(undecodable("front desk action")));
  // Capturing by reference works because with_cloud runs the lambda before it returns, while
  // `action` is still alive.
  return with_cloud(input, [&](const OperationsCloud& cloud) {
    return commands::carried_reply(submit_front_desk_action(cloud, *action));
  });
}

void register_operations_commands(commands::CommandTable& table) {
  // The strings are the names the commands are registered under, so a change to one has to be made
  // together with its callers.
  commands::add_command(table, "load_operational_snapshot", &load_operational_snapshot_command);
  commands::add_command(table, "submit_operational_mutation", &submit_operational_mutation_command);
  commands::add_command(table, "load_front_desk_detail", &load_front_desk_detail_command);
  commands::add_command(table, "submit_front_desk_action", &submit_front_desk_action_command);
}

}  // namespace korvane::operations
