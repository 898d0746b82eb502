/*
 * Moves queued changes in sync_outbox between PENDING and CONFLICT as sends are refused, go
 * unanswered, are retried or are given up, and keeps sync_conflicts and sync_unconfirmed_runs in
 * step with them. The two operations that can create a conflict seal the answer first and only
 * then enter with_store. The helpers in the unnamed namespace take a bare connection and rely on
 * their caller for the lock and the transaction: they report failure by a false, empty or error
 * result, and the caller's early return rolls back what they had written. Recording a successful
 * sync is one UPDATE of sync_state and opens no transaction.
 */
#include "database/conflict_store.h"

#include <nlohmann/json.hpp>

#include "common/uuid.h"
#include "crypto/payload_context.h"
#include "crypto/protected_value.h"
#include "database/store_columns.h"

namespace korvane::database {

namespace {

constexpr std::string_view kConflictBeginFailed = "The conflict update could not begin.";
constexpr std::string_view kConflictFailed = "The conflict could not be recorded.";
constexpr std::string_view kConflictCommitFailed = "The conflict update could not be committed.";
constexpr std::string_view kRetryBeginFailed = "The retry could not begin.";
constexpr std::string_view kRetryFailed = "The conflicted operation could not be retried.";
constexpr std::string_view kRetryCommitFailed = "The retry could not be committed.";
constexpr std::string_view kDiscardBeginFailed = "The conflict resolution could not begin.";
constexpr std::string_view kDiscardRefused = "Only a conflicted local change can be discarded.";
constexpr std::string_view kDiscardCommitFailed = "The conflict resolution could not be committed.";
constexpr std::string_view kSyncTimeFailed = "The synchronization time could not be saved.";
constexpr std::string_view kAttemptBeginFailed = "The failed attempt could not begin.";
constexpr std::string_view kAttemptFailed = "The failed attempt could not be recorded.";
constexpr std::string_view kAttemptCommitFailed = "The failed attempt could not be committed.";

// Has no status condition, so a row in whatever status turns to CONFLICT; kMarkUnconfirmed, in
// contrast, touches PENDING rows only.
constexpr std::string_view kMarkConflict =
    "UPDATE sync_outbox SET status = 'CONFLICT', attempts = attempts + 1, "
    "last_attempt_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), last_error_code = ?2 WHERE operation_id = ?1";
// The local payload is copied as sealed text, so it stays under the outbox
// row's own context.
constexpr std::string_view kInsertConflict =
    "INSERT OR REPLACE INTO sync_conflicts ( id, operation_id, property_id, conflict_code, "
    "local_payload_json, server_payload_json, created_at ) SELECT ?1, operation_id, property_id, ?2, "
    "payload_json, ?3, strftime('%Y-%m-%dT%H:%M:%fZ', 'now') FROM sync_outbox WHERE operation_id = ?4";
constexpr std::string_view kDeleteConflict = "DELETE FROM sync_conflicts WHERE operation_id = ?1";
constexpr std::string_view kMarkUnconfirmed =
    "UPDATE sync_outbox SET attempts = attempts + 1, last_attempt_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
    "last_error_code = ?2 WHERE operation_id = ?1 AND status = 'PENDING'";
// Counts apart from the attempts column because the two have different lifetimes: attempts keeps
// growing across retries, while this row is deleted when the change becomes a conflict, so the
// next unanswered send inserts 1 again.
constexpr std::string_view kCountUnconfirmedRun =
    "INSERT INTO sync_unconfirmed_runs ( operation_id, runs ) VALUES ( ?1, 1 ) "
    "ON CONFLICT ( operation_id ) DO UPDATE SET runs = runs + 1 RETURNING runs";
// Attempts and the error code were set with the run that reached the limit.
constexpr std::string_view kMarkConflictOnly = "UPDATE sync_outbox SET status = 'CONFLICT' WHERE operation_id = ?1";
constexpr std::string_view kForgetUnconfirmedRuns = "DELETE FROM sync_unconfirmed_runs WHERE operation_id = ?1";
// Only a change in conflict starts its count afresh on a retry.
constexpr std::string_view kForgetRunsOfConflict =
    "DELETE FROM sync_unconfirmed_runs WHERE operation_id = ?1 AND EXISTS ( SELECT 1 FROM sync_outbox "
    "WHERE operation_id = ?1 AND status = 'CONFLICT' )";
// The status condition makes a second retry harmless: the row is PENDING by then, so nothing
// matches and nothing changes.
constexpr std::string_view kRequeue =
    "UPDATE sync_outbox SET status = 'PENDING', last_error_code = NULL WHERE operation_id = ?1 "
    "AND status = 'CONFLICT'";
constexpr std::string_view kDeleteConflicted =
    "DELETE FROM sync_outbox WHERE operation_id = ?1 AND status = 'CONFLICT'";
// SQLite keeps 'now' fixed during one step of a statement, so both columns get the same time
// although strftime is called twice.
constexpr std::string_view kStampSuccess =
    "UPDATE sync_state SET last_successful_sync_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
    "last_attempt_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), last_error_code = NULL WHERE id = 1";

// Runs one statement with the operation id as ?1; returns the rows changed,
// or nullopt when it fails.
std::optional<int> run_for_operation(sqlite3* connection, std::string_view sql, std::string_view operation_id) {
  Statement statement(connection, sql);
  if (!statement.ok() || !statement.bind_text(1, operation_id) || statement.step() != SQLITE_DONE) {
    return std::nullopt;
  }
  // SQLite updates this count only for INSERT, UPDATE and DELETE, so other kinds of statement
  // would return a stale number here. A count of 0 is still a filled optional: callers that test
  // the result with ! accept "no such row" as success, and discard_conflicted_operation has to
  // compare the number itself.
  return sqlite3_changes(connection);
}

// Writes the conflict row of a change already marked CONFLICT.
bool copy_conflict(sqlite3* connection, std::string_view operation_id, std::string_view code,
                   std::string_view sealed_answer) {
  const auto conflict_id = common::new_uuid_v4();
  if (!conflict_id) return false;
  // The id is new on each call, so replacing an earlier conflict of the same change cannot come
  // from the id; it rests on the table allowing one row per operation.
  Statement insert(connection, kInsertConflict);
  // The INSERT takes its row from sync_outbox, so for an unknown operation id it selects nothing,
  // still ends in SQLITE_DONE and yields true.
  return insert.ok() && insert.bind_text(1, *conflict_id) && insert.bind_text(2, code) &&
         insert.bind_text(3, sealed_answer) && insert.bind_text(4, operation_id) &&
         insert.step() == SQLITE_DONE;
}

// On false the outbox row may already read CONFLICT without a conflict row beside it; only the
// caller's rollback undoes that, so this must run inside a transaction.
bool mark_and_copy_conflict(sqlite3* connection, std::string_view operation_id, std::string_view code,
                            std::string_view sealed_answer) {
  {
    Statement mark(connection, kMarkConflict);
    if (!mark.ok() || !mark.bind_text(1, operation_id) || !mark.bind_text(2, code) ||
        mark.step() != SQLITE_DONE) {
      return false;
    }
  }
  // A readable answer ends the change's run of unanswered sends.
  return copy_conflict(connection, operation_id, code, sealed_answer) &&
         run_for_operation(connection, kForgetUnconfirmedRuns, operation_id);
}

// The unanswered runs of the change, this one counted; nullopt when a
// statement fails.
std::optional<std::int64_t> count_unconfirmed_run(sqlite3* connection, std::string_view operation_id) {
  // The first unanswered send inserts the row and returns 1, the next one updates it and returns
  // 2. RETURNING gives the new value in the same statement, so no separate SELECT is needed.
  Statement count(connection, kCountUnconfirmedRun);
  if (!count.ok() || !count.bind_text(1, operation_id) || count.step() != SQLITE_ROW) return std::nullopt;
  const auto runs = integer_column(count, 0);
  // The second step takes the statement to its end; a count is reported only once SQLite has
  // confirmed completion.
  if (!runs || count.step() != SQLITE_DONE) return std::nullopt;
  return runs;
}

// Adds the attempt first, then counts the run, and converts the change only at the limit. An error
// can come after some of these writes, so the caller must not commit then; NotPending is a normal
// outcome, not an error.
std::expected<UnconfirmedSend, std::string> mark_unconfirmed(sqlite3* connection, std::string_view operation_id,
                                                             std::string_view code, std::string_view sealed_answer,
                                                             std::int64_t run_limit) {
  {
    Statement mark(connection, kMarkUnconfirmed);
    if (!mark.ok() || !mark.bind_text(1, operation_id) || !mark.bind_text(2, code) ||
        mark.step() != SQLITE_DONE) {
      return store_failure(kAttemptFailed);
    }
  }
  // Read before the next write, which would overwrite the connection's change count. Leaving here
  // also keeps a change that is not PENDING from getting a run count.
  if (sqlite3_changes(connection) == 0) return UnconfirmedSend::NotPending;
  const auto runs = count_unconfirmed_run(connection, operation_id);
  if (!runs) return store_failure(kAttemptFailed);
  // With a run_limit of 3, runs 1 and 2 leave the change queued and run 3 fails this test and goes
  // on to the conflict. A limit of 1 or less makes the first unanswered send a conflict.
  if (*runs < run_limit) return UnconfirmedSend::StillQueued;
  // kMarkConflictOnly is used because the attempt is already counted: a row at 4 attempts is at 5
  // now, and kMarkConflict would make it 6. Deleting the run count lets a later retry start from
  // 1.
  if (!run_for_operation(connection, kMarkConflictOnly, operation_id) ||
      !copy_conflict(connection, operation_id, code, sealed_answer) ||
      !run_for_operation(connection, kForgetUnconfirmedRuns, operation_id)) {
    return store_failure(kAttemptFailed);
  }
  return UnconfirmedSend::BecameConflict;
}

}  // namespace

// Each transactional operation below holds the store lock from BEGIN
// IMMEDIATE to its end. ImmediateTransaction rolls back on every early
// return and after a failed COMMIT, so the connection is back in autocommit
// before the lock is released and no later write can join a transaction
// nobody will commit.

std::expected<void, std::string> record_conflict(Database& database, std::string_view operation_id,
                                                 std::string_view code, std::string_view message) {
  nlohmann::json answer = nlohmann::json::object();
  answer["message"] = std::string(message);
  // Sealing comes before with_store, so a failure here leaves the store untouched and the lock is
  // not held during encryption. The context carries the operation id, so whoever opens the answer
  // needs the same id.
  auto sealed = crypto::protect_value(database.key, answer, crypto::conflict_server_context(operation_id));
  if (!sealed) return std::unexpected(std::move(sealed.error()));

  return with_store(database, [&](sqlite3* connection) -> std::expected<void, std::string> {
    ImmediateTransaction transaction(connection);
    if (!transaction.begun()) return store_failure(kConflictBeginFailed);
    if (!mark_and_copy_conflict(connection, operation_id, code, *sealed)) return store_failure(kConflictFailed);
    if (!transaction.commit()) return store_failure(kConflictCommitFailed);
    return {};
  });
}

std::expected<UnconfirmedSend, std::string> record_unconfirmed_send(Database& database,
                                                                   std::string_view operation_id,
                                                                   std::string_view code,
                                                                   std::string_view limit_message,
                                                                   std::int64_t run_limit) {
  // Sealed whether or not the limit is reached: sealing stays outside the lock.
  nlohmann::json answer = nlohmann::json::object();
  answer["message"] = std::string(limit_message);
  auto sealed = crypto::protect_value(database.key, answer, crypto::conflict_server_context(operation_id));
  if (!sealed) return std::unexpected(std::move(sealed.error()));

  return with_store(database, [&](sqlite3* connection) -> std::expected<UnconfirmedSend, std::string> {
    ImmediateTransaction transaction(connection);
    if (!transaction.begun()) return store_failure(kAttemptBeginFailed);
    auto outcome = mark_unconfirmed(connection, operation_id, code, *sealed, run_limit);
    // Returning before the commit takes back the added attempt together with the run count, so the
    // two never drift apart. NotPending passes this test and commits a transaction that changed
    // nothing.
    if (!outcome) return outcome;
    if (!transaction.commit()) return store_failure(kAttemptCommitFailed);
    return outcome;
  });
}

std::expected<void, std::string> retry_conflicted_operation(Database& database, std::string_view operation_id) {
  return with_store(database, [operation_id](sqlite3* connection) -> std::expected<void, std::string> {
    ImmediateTransaction transaction(connection);
    if (!transaction.begun()) return store_failure(kRetryBeginFailed);
    // The run count must go before kRequeue: its DELETE looks for a CONFLICT row, and after the
    // requeue it would find PENDING and leave the old count, so the next unanswered send could
    // reach the limit at once.
    if (!run_for_operation(connection, kDeleteConflict, operation_id) ||
        !run_for_operation(connection, kForgetRunsOfConflict, operation_id) ||
        !run_for_operation(connection, kRequeue, operation_id)) {
      return store_failure(kRetryFailed);
    }
    if (!transaction.commit()) return store_failure(kRetryCommitFailed);
    return {};
  });
}

std::expected<void, std::string> discard_conflicted_operation(Database& database,
                                                              std::string_view operation_id) {
  return with_store(database, [operation_id](sqlite3* connection) -> std::expected<void, std::string> {
    ImmediateTransaction transaction(connection);
    if (!transaction.begun()) return store_failure(kDiscardBeginFailed);
    // The conflict row goes first: its foreign key forbids deleting the
    // outbox row while it exists.
    if (!run_for_operation(connection, kDeleteConflict, operation_id)) return store_failure(kDiscardRefused);
    const auto deleted = run_for_operation(connection, kDeleteConflicted, operation_id);
    // For a PENDING or unknown id the DELETE matches no row and the count is 0, which is refused
    // here. The conflict row deleted just above comes back with the rollback.
    if (!deleted || *deleted != 1) return store_failure(kDiscardRefused);
    if (!transaction.commit()) return store_failure(kDiscardCommitFailed);
    return {};
  });
}

std::expected<void, std::string> record_sync_success(Database& database) {
  return with_store(database, [](sqlite3* connection) -> std::expected<void, std::string> {
    if (!run_statement(connection, kStampSuccess)) return store_failure(kSyncTimeFailed);
    return {};
  });
}

}  // namespace korvane::database
