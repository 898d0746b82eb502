#include "operations/operations_commands.h"

#include "app/app_state.h"
#include "operations/front_desk_actions.h"
#include "operations/front_desk_detail.h"
#include "operations/operational_mutation.h"
#include "operations/operational_snapshot.h"

namespace korvane::app {

namespace {

// The dispatcher has already decoded the record; this only fails if its
// table and the operations records disagree.
auth::DesktopAuthError undecodable(std::string_view what) {
  return auth::local_error("The " + std::string(what) + " could not be read.");
}

// Runs `body` with the session's cloud; each request checks the base address.
template <typename Body>
CommandResult with_cloud(const CommandInput& input, Body body) {
  const operations::OperationsCloud cloud{*input.database, *input.state.vault, input.arguments.text("apiBaseUrl")};
  return body(cloud);
}

}  // namespace

CommandResult load_operational_snapshot_command(const CommandInput& input) {
  const auto area = operations::read_area_arg(input.arguments.text("area"));
  if (!area) return std::unexpected(CommandError(undecodable("operational area")));
  return with_cloud(input, [&](const operations::OperationsCloud& cloud) -> CommandResult {
    auto envelope = operations::load_operational_snapshot(cloud, *area);
    if (!envelope) return std::unexpected(CommandError(std::move(envelope.error())));
    auto text = operations::snapshot_envelope_text(*envelope);
    if (!text) return std::unexpected(CommandError(undecodable("operational snapshot")));
    return std::move(*text);
  });
}

CommandResult submit_operational_mutation_command(const CommandInput& input) {
  const auto mutation = operations::mutation_input_from_json(input.arguments.value("mutation"));
  if (!mutation) return std::unexpected(CommandError(undecodable("operation")));
  return with_cloud(input, [&](const operations::OperationsCloud& cloud) -> CommandResult {
    auto result = operations::submit_operational_mutation(cloud, *mutation);
    if (!result) return std::unexpected(CommandError(std::move(result.error())));
    return operations::mutation_result_json(*result);
  });
}

CommandResult load_front_desk_detail_command(const CommandInput& input) {
  return with_cloud(input, [&](const operations::OperationsCloud& cloud) {
    return carried_reply(operations::load_front_desk_detail(cloud, input.arguments.text("stayId")));
  });
}

CommandResult submit_front_desk_action_command(const CommandInput& input) {
  const auto action = operations::action_input_from_json(input.arguments.value("action"));
  if (!action) return std::unexpected(CommandError(undecodable("front desk action")));
  return with_cloud(input, [&](const operations::OperationsCloud& cloud) {
    return carried_reply(operations::submit_front_desk_action(cloud, *action));
  });
}

void register_operations_commands(CommandTable& table) {
  add_command(table, "load_operational_snapshot", &load_operational_snapshot_command);
  add_command(table, "submit_operational_mutation", &submit_operational_mutation_command);
  add_command(table, "load_front_desk_detail", &load_front_desk_detail_command);
  add_command(table, "submit_front_desk_action", &submit_front_desk_action_command);
}

}  // namespace korvane::app
