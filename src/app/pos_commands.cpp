/*
 * Bodies of the point-of-sale and production commands, and their registration. Each builds a
 * sender for the session and the outlet from the arguments, then passes both with the store to the
 * pos layer. Submitting and completing an order first read a JSON record, and stop with their own
 * error code if that fails. The other commands pass their text arguments straight on.
 */
#include "app/pos_commands.h"

#include "app/app_state.h"
#include "pos/pos_bootstrap.h"
#include "pos/pos_order_completion.h"
#include "pos/pos_order_history.h"
#include "pos/pos_order_submission.h"
#include "pos/pos_production.h"

namespace korvane::app {

namespace {

// Built anew for each command from that call's address. The database and the vault are
// dereferenced, so neither may be null.
pos::PosCloudSender sender(const CommandInput& input) {
  return pos::session_pos_sender(*input.database, *input.state.vault, input.arguments.text("apiBaseUrl"));
}

// The dispatcher only lets the two outlet names through.
pos::PosOutlet outlet(const CommandInput& input) {
  // A name the parser does not accept becomes Restaurant with no error, so work for a mistyped
  // outlet would go to the restaurant. The check made during decoding is what this fallback relies
  // on.
  return pos::parse_pos_outlet(input.arguments.text("outlet")).value_or(pos::PosOutlet::Restaurant);
}

// Takes the answer by value so that both the error and the JSON can be moved out instead of
// copied.
CommandResult record_reply(std::expected<nlohmann::ordered_json, auth::DesktopAuthError> answer) {
  if (!answer) return std::unexpected(CommandError(std::move(answer.error())));
  return std::move(*answer);
}

// The message is the same for every record; only the code tells a caller whether the order or the
// completion was unreadable.
auth::DesktopAuthError unreadable_record(std::string_view code) {
  return auth::auth_error(code, "The request could not be read.");
}

}  // namespace

CommandResult load_pos_bootstrap_command(const CommandInput& input) {
  return record_reply(pos::load_pos_bootstrap(*input.database, sender(input), outlet(input)));
}

// Both ends of the period go on as plain text; neither their format nor their order is looked at
// here.
CommandResult load_pos_order_history_command(const CommandInput& input) {
  return carried_reply(pos::load_pos_order_history(*input.database, sender(input), outlet(input),
                                           input.arguments.text("from"), input.arguments.text("to")));
}

// The order is read before the sender is built, so an unreadable one never reaches submission.
CommandResult submit_pos_order_command(const CommandInput& input) {
  const auto order = pos::read_pos_order_input(input.arguments.value("order"));
  if (!order) return std::unexpected(CommandError(unreadable_record("DESKTOP_POS_ORDER_INVALID")));
  auto result = pos::submit_pos_order(*input.database, sender(input), outlet(input), *order);
  if (!result) return std::unexpected(CommandError(std::move(result.error())));
  return pos::pos_order_result_json(*result);
}

// The order id travels as its own argument, apart from the completion record, and only the record
// is parsed here.
CommandResult complete_pos_order_command(const CommandInput& input) {
  const auto completion = pos::read_pos_completion_input(input.arguments.value("completion"));
  if (!completion) return std::unexpected(CommandError(unreadable_record("DESKTOP_POS_COMPLETION_INVALID")));
  return carried_reply(pos::complete_pos_order(*input.database, sender(input), outlet(input), input.arguments.text("orderId"),
                                       *completion));
}

CommandResult void_pos_order_command(const CommandInput& input) {
  return carried_reply(pos::void_pos_order(*input.database, sender(input), outlet(input), input.arguments.text("orderId"),
                                   input.arguments.text("reason")));
}

CommandResult load_production_orders_command(const CommandInput& input) {
  return carried_reply(pos::load_production_orders(*input.database, sender(input), outlet(input)));
}

// The status is passed as text, so which values are accepted is decided by the pos layer.
CommandResult update_production_status_command(const CommandInput& input) {
  return carried_reply(pos::update_production_status(*input.database, sender(input), outlet(input),
                                             input.arguments.text("orderId"), input.arguments.text("status")));
}

// The strings are the names the dispatcher looks up byte for byte, so changing one here makes
// calls under the old name answer as not found.
void register_pos_commands(CommandTable& table) {
  add_command(table, "load_pos_bootstrap", &load_pos_bootstrap_command);
  add_command(table, "load_pos_order_history", &load_pos_order_history_command);
  add_command(table, "submit_pos_order", &submit_pos_order_command);
  add_command(table, "complete_pos_order", &complete_pos_order_command);
  add_command(table, "void_pos_order", &void_pos_order_command);
  add_command(table, "load_production_orders", &load_production_orders_command);
  add_command(table, "update_production_status", &update_production_status_command);
}

}  // namespace korvane::app
