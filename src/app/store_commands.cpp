#include "app/store_commands.h"

#include "auth/session_check.h"
#include "database/conflict_store.h"
#include "database/desktop_status.h"
#include "database/outbox_queue.h"
#include "database/session_profile_store.h"
#include "sync/outbox_records.h"

namespace korvane::app {

namespace {

constexpr std::string_view kListUnreadable = "The pending operations could not be read.";
constexpr std::string_view kDiscardRefused = "Only a conflicted local change can be discarded.";

// The signed-in user's own rows: another user's queued payloads (guests'
// names, phones, documents) are theirs alone.
commands::CommandResult list_outbox_reply(database::Database& database, std::string_view user_id) {
  auto operations = database::list_outbox_of(database, user_id);
  if (!operations) return std::unexpected(auth::local_error(std::move(operations.error())));
  return outbox_list_reply(*operations);
}

// Whether `operation_id` names a change `user_id` queued.
std::expected<bool, auth::DesktopAuthError> is_authors_change(database::Database& database,
                                                              std::string_view operation_id,
                                                              std::string_view user_id) {
  auto author = database::outbox_operation_author(database, operation_id);
  if (!author) return std::unexpected(auth::local_error(std::move(author.error())));
  return *author && **author == user_id;
}

using ConflictStep = std::expected<void, std::string> (*)(database::Database&, std::string_view);

// Only a change's author may retry or discard it. Another user's change is
// answered as if there were none, so its existence is not told either: a
// retry changes nothing, a discard is refused as for any row not in conflict.
commands::CommandResult resolve_then_list(const commands::CommandInput& input, ConflictStep step, bool refuse_foreign) {
  auto profile = auth::require_session_profile(*input.database);
  if (!profile) return std::unexpected(std::move(profile.error()));
  const std::string_view operation_id = input.arguments.text("operationId");
  auto own = is_authors_change(*input.database, operation_id, profile->user_id);
  if (!own) return std::unexpected(std::move(own.error()));
  if (*own) {
    if (auto done = step(*input.database, operation_id); !done) {
      return std::unexpected(auth::local_error(std::move(done.error())));
    }
  } else if (refuse_foreign) {
    return std::unexpected(auth::local_error(std::string(kDiscardRefused)));
  }
  return list_outbox_reply(*input.database, profile->user_id);
}

}  // namespace

commands::CommandResult outbox_list_reply(const std::vector<database::OutboxOperation>& operations) {
  auto text = sync::outbox_operations_text(operations);
  if (!text) return std::unexpected(auth::local_error(std::string(kListUnreadable)));
  return std::move(*text);
}

commands::CommandResult get_desktop_status_command(const commands::CommandInput& input) {
  // The split of other users' rows is secondary to the counts: a profile
  // that cannot be read counts every row as another user's.
  auto profile = database::load_session_profile(*input.database);
  std::optional<std::string_view> user_id;
  if (profile && *profile) user_id = (*profile)->user_id;
  auto status = database::read_desktop_status(*input.database, user_id);
  if (!status) return std::unexpected(std::move(status.error()));
  return sync::desktop_status_json(*status);
}

// With nobody signed in the list is empty: queued work is shown to its author.
// A profile that cannot be read is the store's failure, not an empty outbox:
// the panel would say nothing waits while work does.
commands::CommandResult get_desktop_outbox_command(const commands::CommandInput& input) {
  auto profile = database::load_session_profile(*input.database);
  if (!profile) return std::unexpected(auth::local_error(std::move(profile.error())));
  if (!*profile) return outbox_list_reply({});
  return list_outbox_reply(*input.database, (*profile)->user_id);
}

commands::CommandResult retry_desktop_operation_command(const commands::CommandInput& input) {
  return resolve_then_list(input, &database::retry_conflicted_operation, false);
}

commands::CommandResult discard_desktop_operation_command(const commands::CommandInput& input) {
  return resolve_then_list(input, &database::discard_conflicted_operation, true);
}

void register_store_commands(commands::CommandTable& table) {
  commands::add_command(table, "get_desktop_status", &get_desktop_status_command);
  commands::add_command(table, "get_desktop_outbox", &get_desktop_outbox_command);
  commands::add_command(table, "retry_desktop_operation", &retry_desktop_operation_command);
  commands::add_command(table, "discard_desktop_operation", &discard_desktop_operation_command);
}

}  // namespace korvane::app
