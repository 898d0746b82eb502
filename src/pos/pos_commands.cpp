/*
 * Turns a call's arguments into calls on the point-of-sale functions and their outcomes into
 * command results. Each handler builds its own sender from the call's database, vault and
 * `apiBaseUrl`, reads the outlet, and passes both on with the remaining arguments. The two that
 * take a record, an order or a completion, read it before anything else, so a malformed one causes
 * no request. Cloud answers go back through carried_reply, while a submitted order gets a JSON
 * object built here from its local outcome.
 */
#include "pos/pos_commands.h"

#include "commands/app_state.h"
#include "pos/pos_bootstrap.h"
#include "pos/pos_order_completion.h"
#include "pos/pos_order_history.h"
#include "pos/pos_order_submission.h"
#include "pos/pos_production.h"

namespace korvane::pos {

using commands::CommandError;
using commands::CommandInput;
using commands::CommandResult;

namespace {

// Called only inside a handler's own call expression, so the sender is gone before the input whose
// database and vault it refers to.
PosCloudSender sender(const CommandInput& input) {
  return session_pos_sender(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl"));
}

// The dispatcher only lets the two outlet names through.
PosOutlet read_outlet_arg(const CommandInput& input) {
  // The match is exact: "BAR" gives the bar, while "bar" parses to nothing and would fall back to
  // the restaurant.
  return parse_pos_outlet(input.arguments.text("outlet")).value_or(PosOutlet::Restaurant);
}

// The message is the same for both records; only the code tells an unreadable order from an
// unreadable completion.
auth::DesktopAuthError unreadable_record(std::string_view code) {
  return auth::auth_error(code, "The request could not be read.");
}

}  // namespace

CommandResult load_pos_bootstrap_command(const CommandInput& input) {
  return commands::carried_reply(load_pos_bootstrap(*input.database, sender(input), read_outlet_arg(input)));
}

CommandResult load_pos_order_history_command(const CommandInput& input) {
  return commands::carried_reply(load_pos_order_history(*input.database, sender(input), read_outlet_arg(input),
                                           input.arguments.text("from"), input.arguments.text("to")));
}

CommandResult submit_pos_order_command(const CommandInput& input) {
  const auto order = read_pos_order_input(input.arguments.value("order"));
  if (!order) return std::unexpected(CommandError(unreadable_record("DESKTOP_POS_ORDER_INVALID")));
  // Queued and conflicting orders come back as results, not errors, so the page must read `state`
  // to learn whether the cloud has the order.
  auto result = submit_pos_order(*input.database, sender(input), read_outlet_arg(input), *order);
  if (!result) return std::unexpected(CommandError(std::move(result.error())));
  return pos_order_result_json(*result);
}

CommandResult complete_pos_order_command(const CommandInput& input) {
  const auto completion = read_pos_completion_input(input.arguments.value("completion"));
  if (!completion) return std::unexpected(CommandError(unreadable_record("DESKTOP_POS_COMPLETION_INVALID")));
  // Only the record's shape has been checked by now; complete_pos_order itself checks the order
  // id, the payment contents and the permission.
  return commands::carried_reply(complete_pos_order(*input.database, sender(input), read_outlet_arg(input), input.arguments.text("orderId"),
                                       *completion));
}

CommandResult void_pos_order_command(const CommandInput& input) {
  return commands::carried_reply(void_pos_order(*input.database, sender(input), read_outlet_arg(input), input.arguments.text("orderId"),
                                   input.arguments.text("reason")));
}

CommandResult load_production_orders_command(const CommandInput& input) {
  return commands::carried_reply(load_production_orders(*input.database, sender(input), read_outlet_arg(input)));
}

CommandResult update_production_status_command(const CommandInput& input) {
  return commands::carried_reply(update_production_status(*input.database, sender(input), read_outlet_arg(input),
                                             input.arguments.text("orderId"), input.arguments.text("status")));
}

// A handler can be reached by name only once it is listed here.
void register_pos_commands(commands::CommandTable& table) {
  commands::add_command(table, "load_pos_bootstrap", &load_pos_bootstrap_command);
  commands::add_command(table, "load_pos_order_history", &load_pos_order_history_command);
  commands::add_command(table, "submit_pos_order", &submit_pos_order_command);
  commands::add_command(table, "complete_pos_order", &complete_pos_order_command);
  commands::add_command(table, "void_pos_order", &void_pos_order_command);
  commands::add_command(table, "load_production_orders", &load_production_orders_command);
  commands::add_command(table, "update_production_status", &update_production_status_command);
}

}  // namespace korvane::pos
