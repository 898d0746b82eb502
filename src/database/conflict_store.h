#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "database/database.h"

namespace korvane::database {

// Turns a refused change into a conflict, in one transaction: the outbox row
// becomes CONFLICT with one more attempt and `code` as its last error, and
// its conflict row (a new id) keeps the sealed local payload next to the
// refusal {"message": message}, sealed under "conflict-server:" + id. An
// earlier conflict row of the change is replaced; an unknown id writes nothing
// and succeeds.
[[nodiscard]] std::expected<void, std::string> record_conflict(Database& database,
                                                               std::string_view operation_id,
                                                               std::string_view code,
                                                               std::string_view message);

// How record_unconfirmed_send left the change.
enum class UnconfirmedSend {
  StillQueued,     // PENDING, with one more attempt
  BecameConflict,  // the run limit was reached
  NotPending,      // no PENDING row with that id: nothing was written
};

// A send of a PENDING change that got no readable answer (a 5xx, an
// unreadable 2xx), in one transaction: the row keeps waiting with one more
// attempt, the time, and `code` as its last error. Once `run_limit` runs in a
// row have ended so since the change was queued or last retried, it becomes
// a conflict instead, as record_conflict makes one, whose answer is
// {"message": limit_message}.
[[nodiscard]] std::expected<UnconfirmedSend, std::string> record_unconfirmed_send(Database& database,
                                                                                 std::string_view operation_id,
                                                                                 std::string_view code,
                                                                                 std::string_view limit_message,
                                                                                 std::int64_t run_limit);

// Puts a conflicted change back in the queue: its conflict row goes, a
// CONFLICT row becomes PENDING with no error code and its count of
// unanswered runs starts afresh; attempts and queue place stay. Any other
// row (or none) is left as it is, and the call succeeds.
[[nodiscard]] std::expected<void, std::string> retry_conflicted_operation(Database& database,
                                                                          std::string_view operation_id);

// Gives a conflicted change up: its conflict row and outbox row go together.
// Anything but exactly one CONFLICT row with that id fails with "Only a
// conflicted local change can be discarded." and changes nothing.
[[nodiscard]] std::expected<void, std::string> discard_conflicted_operation(Database& database,
                                                                            std::string_view operation_id);

// Stamps the end of a successful synchronisation (last success and last
// attempt get the same time; the error code is cleared).
[[nodiscard]] std::expected<void, std::string> record_sync_success(Database& database);

}  // namespace korvane::database
