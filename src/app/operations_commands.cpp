/*
 * Bodies of the operational snapshot, mutation and front desk commands. Each turns the decoded
 * arguments into typed input, calls the operations layer with a cloud context built by cloud_of,
 * and converts the outcome to a CommandResult. An error from that layer passes through unchanged,
 * while a record that cannot be read becomes a local error before any cloud context is built.
 */
#include "app/operations_commands.h"

#include "app/app_state.h"
#include "operations/front_desk_actions.h"
#include "operations/front_desk_detail.h"
#include "operations/operational_mutation.h"
#include "operations/operational_snapshot.h"

namespace korvane::app {

namespace {

// Dereferences the database and the vault unchecked, so both must be set before a body that uses
// this runs.
operations::OperationsCloud cloud_of(const CommandInput& input) {
  return operations::OperationsCloud{*input.database, *input.state.vault, input.arguments.text("apiBaseUrl")};
}

// The dispatcher has already decoded the record; this only fails if its
// table and the operations records disagree.
auth::DesktopAuthError undecodable(std::string_view what) {
  // The argument lands mid-sentence, so it is a lower-case noun phrase: "operation" gives "The
  // operation could not be read."
  return auth::auth_error("DESKTOP_LOCAL_ERROR", std::string("The ") + std::string(what) + " could not be read.");
}

}  // namespace

// The area is parsed first, so an unknown one ends here without a load being tried.
CommandResult load_operational_snapshot_command(const CommandInput& input) {
  const auto area = operations::read_area(input.arguments.text("area"));
  if (!area) return std::unexpected(CommandError(undecodable("operational area")));
  auto envelope = operations::load_operational_snapshot(cloud_of(input), *area);
  if (!envelope) return std::unexpected(CommandError(std::move(envelope.error())));
  return operations::snapshot_envelope_json(*envelope);
}

CommandResult submit_operational_mutation_command(const CommandInput& input) {
  const auto mutation = operations::mutation_input_from_json(input.arguments.value("mutation"));
  if (!mutation) return std::unexpected(CommandError(undecodable("operation")));
  auto result = operations::submit_operational_mutation(cloud_of(input), *mutation);
  if (!result) return std::unexpected(CommandError(std::move(result.error())));
  return operations::mutation_result_json(*result);
}

// The stay id is handed on as received; judging it is left to the load.
CommandResult load_front_desk_detail_command(const CommandInput& input) {
  auto detail = operations::load_front_desk_detail(cloud_of(input), input.arguments.text("stayId"));
  if (!detail) return std::unexpected(CommandError(std::move(detail.error())));
  return std::move(*detail);
}

// The reply is wrapped explicitly as an ordered JSON value, one of the two forms the dispatcher
// can write out.
CommandResult submit_front_desk_action_command(const CommandInput& input) {
  const auto action = operations::action_input_from_json(input.arguments.value("action"));
  if (!action) return std::unexpected(CommandError(undecodable("front desk action")));
  auto reply = operations::submit_front_desk_action(cloud_of(input), *action);
  if (!reply) return std::unexpected(CommandError(std::move(reply.error())));
  return nlohmann::ordered_json(*reply);
}

}  // namespace korvane::app
