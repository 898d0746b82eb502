/*
 * Keeps queued changes in sync_outbox, with their payloads sealed for as long as they are stored.
 * Queuing seals the payload first and then inserts the row inside with_store. Listing runs the
 * other way: the rows are copied out still sealed under the store lock, and the payloads are
 * opened once it is released. Both directions build the seal context from the operation id, so the
 * two must change together. Author and status lookups share one helper that treats an absent row
 * as an answer, not an error.
 */
#include "database/outbox_queue.h"

#include "common/utf8.h"
#include "crypto/payload_context.h"
#include "crypto/protected_value.h"
#include "database/store_columns.h"

namespace korvane::database {

namespace {

constexpr std::string_view kSaveFailed = "The pending operation could not be saved.";
constexpr std::string_view kPrepareFailed = "The pending operations could not be prepared.";
constexpr std::string_view kReadFailed = "The pending operations could not be read.";
constexpr std::string_view kRowInvalid = "A pending operation is invalid.";
constexpr std::string_view kClearFailed = "The synchronized operation could not be cleared.";

// OR IGNORE skips a row whose operation id is already there, and the step still ends in
// SQLITE_DONE, so success does not prove that a row was added. Status and attempts are not named
// here and come from the table's defaults. The time is UTC text of fixed width, so sorting it as
// text sorts by time: 09:30:00.005Z comes before 09:30:00.120Z.
constexpr std::string_view kInsertOperation =
    "INSERT OR IGNORE INTO sync_outbox ( operation_id, property_id, user_id, aggregate_type, aggregate_id, "
    "operation_type, payload_json, created_at ) VALUES ( ?1, ?2, ?3, ?4, ?5, ?6, ?7, "
    "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') )";
// rowid breaks ties between changes queued within the same millisecond.
constexpr std::string_view kSelectOutbox =
    "SELECT operation_id, aggregate_type, aggregate_id, operation_type, payload_json, status, attempts, "
    "created_at, last_error_code FROM sync_outbox ORDER BY created_at, rowid";
// The column list must stay the same as in kSelectOutbox, because one row reader serves both
// statements and finds its columns by number.
constexpr std::string_view kSelectOutboxOf =
    "SELECT operation_id, aggregate_type, aggregate_id, operation_type, payload_json, status, attempts, "
    "created_at, last_error_code FROM sync_outbox WHERE user_id = ?1 ORDER BY created_at, rowid";
constexpr std::string_view kSelectAuthor = "SELECT user_id FROM sync_outbox WHERE operation_id = ?1";
constexpr std::string_view kSelectStatus = "SELECT status FROM sync_outbox WHERE operation_id = ?1";
constexpr std::string_view kDeleteOperation = "DELETE FROM sync_outbox WHERE operation_id = ?1";

// The plain columns of one listed row; the payload is opened afterwards.
std::optional<OutboxOperation> read_outbox_row(const Statement& row) {
  // Column 4, the sealed payload, is passed over here; read_sealed_row takes it from the same row.
  auto operation_id = text_column(row, 0);
  auto aggregate_type = text_column(row, 1);
  auto aggregate_id = text_column(row, 2);
  auto operation_type = text_column(row, 3);
  auto status = text_column(row, 5);
  auto attempts = integer_column(row, 6);
  auto created_at = text_column(row, 7);
  auto last_error_code = nullable_text_column(row, 8);
  // One unusable column rejects the whole row, and the dereferences below rely on this test.
  if (!operation_id || !aggregate_type || !aggregate_id || !operation_type || !status ||
      !attempts || !created_at || !last_error_code) {
    return std::nullopt;
  }
  // Members are filled by position, and most are strings, so reordering OutboxOperation would
  // still compile and mix them up. The empty braces hold the payload's place until list_rows fills
  // it.
  return OutboxOperation{std::move(*operation_id), std::move(*aggregate_type), std::move(*aggregate_id),
                         std::move(*operation_type), {}, std::move(*status), *attempts,
                         std::move(*created_at), std::move(*last_error_code)};
}

// One row as read under the lock: its columns and its payload still sealed.
struct SealedRow {
  OutboxOperation operation;
  std::string sealed_payload;
};

std::expected<SealedRow, std::string> read_sealed_row(const Statement& row) {
  auto read = read_outbox_row(row);
  if (!read || !row.column_is_text(4)) return store_failure(kRowInvalid);
  const std::string_view sealed = row.column_view(4);
  if (!common::is_valid_utf8(sealed)) return store_failure(kRowInvalid);
  // The view points at memory SQLite owns, which the next step may reuse, so the text is copied
  // before the row is left.
  return SealedRow{std::move(*read), std::string(sealed)};
}

// Every row `sql` selects, in its order, read under the store lock; `user_id`,
// when given, is its ?1.
std::expected<std::vector<SealedRow>, std::string> read_rows(Database& database, std::string_view sql,
                                                             std::optional<std::string_view> user_id) {
  using Result = std::expected<std::vector<SealedRow>, std::string>;
  return with_store(database, [&](sqlite3* connection) -> Result {
    Statement query(connection, sql);
    if (!query.ok()) return store_failure(kPrepareFailed);
    // A statement that expects other parameters than given cannot start.
    const int parameters = user_id ? 1 : 0;
    // SQLite reads an unbound ?1 as NULL, and user_id = NULL matches no row; without this test a
    // forgotten user id would look like an empty outbox.
    if (sqlite3_bind_parameter_count(query.get()) != parameters) return store_failure(kReadFailed);
    if (user_id && !query.bind_text(1, *user_id)) return store_failure(kReadFailed);

    std::vector<SealedRow> rows;
    for (;;) {
      const int rc = query.step();
      if (rc == SQLITE_DONE) break;
      // An error part-way, such as SQLITE_BUSY, discards the rows gathered so far, so a shortened
      // list is not mistaken for the full one.
      if (rc != SQLITE_ROW) return store_failure(kRowInvalid);
      auto row = read_sealed_row(query);
      if (!row) return std::unexpected(std::move(row.error()));
      rows.push_back(std::move(*row));
    }
    return rows;
  });
}

// The rows with their payloads opened, each under its own operation id.
// Opening thousands of payloads takes a while: it happens after the lock is
// released, so the status strip's reads never wait behind it.
std::expected<std::vector<OutboxOperation>, std::string> list_rows(Database& database, std::string_view sql,
                                                                   std::optional<std::string_view> user_id) {
  auto rows = read_rows(database, sql, user_id);
  if (!rows) return std::unexpected(std::move(rows.error()));
  std::vector<OutboxOperation> operations;
  operations.reserve(rows->size());
  for (SealedRow& row : *rows) {
    // The context comes from the row's own id and has to equal the one enqueue_operation sealed
    // under.
    auto payload = crypto::unprotect_checked_json(database.key, row.sealed_payload,
                                                  crypto::operation_context(row.operation.operation_id));
    if (!payload) return std::unexpected(std::move(payload.error()));
    row.operation.payload = std::move(*payload);
    operations.push_back(std::move(row.operation));
  }
  return operations;
}

// The one text column of the row with that operation id; none without a row.
std::expected<std::optional<std::string>, std::string> single_text(Database& database, std::string_view sql,
                                                                   std::string_view operation_id) {
  using Result = std::expected<std::optional<std::string>, std::string>;
  return with_store(database, [sql, operation_id](sqlite3* connection) -> Result {
    Statement query(connection, sql);
    if (!query.ok() || !query.bind_text(1, operation_id)) return store_failure(kPrepareFailed);
    const int rc = query.step();
    // Success with an empty optional lets the caller tell a change that is gone from a read that
    // failed.
    if (rc == SQLITE_DONE) return std::optional<std::string>();
    if (rc != SQLITE_ROW) return store_failure(kReadFailed);
    auto text = text_column(query, 0);
    if (!text) return store_failure(kRowInvalid);
    return std::optional<std::string>(std::move(*text));
  });
}

}  // namespace

std::expected<void, std::string> enqueue_operation(Database& database, const NewOutboxOperation& operation) {
  // Sealing comes before the store is entered, so a payload that cannot be sealed leaves the table
  // untouched and the encryption does not lengthen the time the lock is held.
  auto sealed = crypto::protect_value(database.key, operation.payload,
                                      crypto::operation_context(operation.operation_id));
  if (!sealed) return std::unexpected(std::move(sealed.error()));

  return with_store(database, [&](sqlite3* connection) -> std::expected<void, std::string> {
    Statement insert(connection, kInsertOperation);
    // The chain stops at the first bind that fails, so the insert cannot run with a parameter left
    // NULL.
    if (!insert.ok() || !insert.bind_text(1, operation.operation_id) ||
        !insert.bind_text(2, operation.property_id) || !insert.bind_text(3, operation.user_id) ||
        !insert.bind_text(4, operation.aggregate_type) || !insert.bind_text(5, operation.aggregate_id) ||
        !insert.bind_text(6, operation.operation_type) || !insert.bind_text(7, *sealed) ||
        insert.step() != SQLITE_DONE) {
      return store_failure(kSaveFailed);
    }
    return {};
  });
}

std::expected<std::vector<OutboxOperation>, std::string> list_outbox(Database& database) {
  // No user id goes with the statement that has no ?1; read_rows refuses any other pairing.
  return list_rows(database, kSelectOutbox, std::nullopt);
}

std::expected<std::vector<OutboxOperation>, std::string> list_outbox_of(Database& database,
                                                                       std::string_view user_id) {
  return list_rows(database, kSelectOutboxOf, user_id);
}

std::expected<std::optional<std::string>, std::string> outbox_operation_author(Database& database,
                                                                             std::string_view operation_id) {
  return single_text(database, kSelectAuthor, operation_id);
}

std::expected<std::optional<std::string>, std::string> outbox_operation_status(Database& database,
                                                                             std::string_view operation_id) {
  return single_text(database, kSelectStatus, operation_id);
}

std::expected<void, std::string> clear_synchronized_operation(Database& database,
                                                              std::string_view operation_id) {
  return with_store(database, [operation_id](sqlite3* connection) -> std::expected<void, std::string> {
    Statement remove(connection, kDeleteOperation);
    // A DELETE ends in SQLITE_DONE whether it removed one row or none, while a foreign-key refusal
    // makes the step fail.
    if (!remove.ok() || !remove.bind_text(1, operation_id) || remove.step() != SQLITE_DONE) {
      return store_failure(kClearFailed);
    }
    return {};
  });
}

}  // namespace korvane::database
