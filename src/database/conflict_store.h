#pragma once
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

// Puts a conflicted change back in the queue: its conflict row goes, a
// CONFLICT row becomes PENDING with no error code; attempts and queue place
// stay. Any other row (or none) is left as it is, and the call succeeds.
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
