#include "app/store_commands.h"

#include "database/conflict_store.h"
#include "database/desktop_status.h"
#include "database/outbox_queue.h"
#include "sync/outbox_records.h"

namespace korvane::app {

namespace {

constexpr std::string_view kListUnreadable = "The pending operations could not be read.";

CommandResult list_outbox_reply(database::Database& database) {
  auto operations = database::list_outbox(database);
  if (!operations) return std::unexpected(auth::local_error(std::move(operations.error())));
  return outbox_list_reply(*operations);
}

using ConflictStep = std::expected<void, std::string> (*)(database::Database&, std::string_view);

CommandResult resolve_then_list(const CommandInput& input, ConflictStep step) {
  if (auto done = step(*input.database, input.arguments.text("operationId")); !done) {
    return std::unexpected(auth::local_error(std::move(done.error())));
  }
  return list_outbox_reply(*input.database);
}

}  // namespace

CommandResult outbox_list_reply(const std::vector<database::OutboxOperation>& operations) {
  auto text = sync::outbox_operations_text(operations);
  if (!text) return std::unexpected(auth::local_error(std::string(kListUnreadable)));
  return std::move(*text);
}

CommandResult get_desktop_status_command(const CommandInput& input) {
  auto status = database::read_desktop_status(*input.database);
  if (!status) return std::unexpected(std::move(status.error()));
  return sync::desktop_status_json(*status);
}

CommandResult get_desktop_outbox_command(const CommandInput& input) { return list_outbox_reply(*input.database); }

CommandResult retry_desktop_operation_command(const CommandInput& input) {
  return resolve_then_list(input, &database::retry_conflicted_operation);
}

CommandResult discard_desktop_operation_command(const CommandInput& input) {
  return resolve_then_list(input, &database::discard_conflicted_operation);
}

void register_store_commands(CommandTable& table) {
  add_command(table, "get_desktop_status", &get_desktop_status_command);
  add_command(table, "get_desktop_outbox", &get_desktop_outbox_command);
  add_command(table, "retry_desktop_operation", &retry_desktop_operation_command);
  add_command(table, "discard_desktop_operation", &discard_desktop_operation_command);
}

}  // namespace korvane::app
