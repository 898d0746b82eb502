/*
 * Brings a store of schema version 2 or lower to version 3 by replacing readable profile,
 * snapshot, outbox and conflict contents with sealed envelopes. The entry point checks the
 * version, begins one immediate transaction and hands it to a routine that adds the new column,
 * works through the tables, records the version and commits. For each of the payload tables, all
 * rows are loaded first, then each payload is parsed, sealed under a context built from the row's
 * own identifiers and written back. The first failure ends the run with its sentence and without a
 * commit, so a store is either wholly converted or left as it was.
 */
#include "database/protected_storage_migration.h"

#include <optional>
#include <vector>

#include "database/local_session_profile.h"
#include "common/json_reader.h"
#include "common/json_record.h"
#include "common/utf8.h"
#include "crypto/payload_context.h"
#include "database/local_session_profile.h"
#include "crypto/protected_value.h"
#include "database/database.h"
#include "database/open_database.h"
#include "database/sqlite_handle.h"

namespace korvane::database {

namespace {

// open_and_prepare passes these sentences on unchanged as the reason the store did not open, so
// each one names the step that failed.
constexpr std::string_view kBeginFailed = "The protected-storage migration could not begin.";
constexpr std::string_view kColumnFailed = "The protected session-profile column could not be created.";
constexpr std::string_view kProfileUnreadable =
    "The existing desktop profile could not be prepared for protection.";
constexpr std::string_view kRolesInvalid = "The existing local roles are invalid.";
constexpr std::string_view kPermissionsInvalid = "The existing local permissions are invalid.";
constexpr std::string_view kProfileUpdateFailed = "The existing desktop profile could not be protected.";
constexpr std::string_view kSnapshotsPrepareFailed = "Existing local snapshots could not be prepared.";
constexpr std::string_view kSnapshotInvalid = "An existing local snapshot is invalid.";
constexpr std::string_view kSnapshotPayloadInvalid = "An existing local snapshot payload is invalid.";
constexpr std::string_view kSnapshotUpdateFailed = "An existing local snapshot could not be protected.";
constexpr std::string_view kOutboxPrepareFailed = "Existing pending operations could not be prepared.";
constexpr std::string_view kOutboxInvalid = "An existing pending operation is invalid.";
constexpr std::string_view kOutboxPayloadInvalid = "An existing pending-operation payload is invalid.";
constexpr std::string_view kOutboxUpdateFailed = "An existing pending operation could not be protected.";
constexpr std::string_view kConflictsPrepareFailed = "Existing sync conflicts could not be prepared.";
constexpr std::string_view kConflictInvalid = "An existing sync conflict is invalid.";
constexpr std::string_view kConflictPayloadInvalid = "An existing conflict payload is invalid.";
constexpr std::string_view kConflictResponseInvalid = "An existing conflict response is invalid.";
constexpr std::string_view kConflictUpdateFailed = "An existing sync conflict could not be protected.";
constexpr std::string_view kRecordFailed = "The protected-storage migration could not be recorded.";
constexpr std::string_view kCommitFailed = "The protected-storage migration could not be committed.";

// The column has to allow NULL: SQLite refuses to add a NOT NULL column without a default, and an
// existing row holds NULL here until kUpdateProfile fills it.
constexpr std::string_view kAddColumn =
    "ALTER TABLE desktop_session_profile ADD COLUMN protected_profile TEXT";
// read_legacy_profile finds these columns by number: 8 and 9 are the JSON lists, 10 is the
// validation time. Changing the order here means changing it there.
constexpr std::string_view kSelectProfile =
    "SELECT user_id, email, first_name, last_name, property_id, property_name, currency, timezone, "
    "roles_json, permissions_json, last_validated_at FROM desktop_session_profile WHERE id = 1";
// Writes the envelope and blanks the readable copies in one statement, so neither can happen
// without the other. The blanks are not NULL, and both lists still parse as empty JSON arrays. The
// user id and property id are not touched and stay in their own columns.
constexpr std::string_view kUpdateProfile =
    "UPDATE desktop_session_profile SET email = '', first_name = '', last_name = '', "
    "property_name = '', currency = '', timezone = '', roles_json = '[]', permissions_json = '[]', "
    "last_validated_at = '0', protected_profile = ?1 WHERE id = 1";
constexpr std::string_view kSelectSnapshots =
    "SELECT property_id, resource_type, resource_id, payload_json FROM local_snapshots";
// The three columns that pick the row are also the ones its seal context is built from.
constexpr std::string_view kUpdateSnapshot =
    "UPDATE local_snapshots SET payload_json = ?1 WHERE property_id = ?2 AND resource_type = ?3 "
    "AND resource_id = ?4";
constexpr std::string_view kSelectOutbox = "SELECT operation_id, payload_json FROM sync_outbox";
constexpr std::string_view kUpdateOutbox = "UPDATE sync_outbox SET payload_json = ?1 WHERE operation_id = ?2";
constexpr std::string_view kSelectConflicts =
    "SELECT operation_id, local_payload_json, server_payload_json FROM sync_conflicts";
constexpr std::string_view kUpdateConflict =
    "UPDATE sync_conflicts SET local_payload_json = ?1, server_payload_json = ?2 WHERE operation_id = ?3";
// Once this row exists the largest version is 3, which has two effects on the next start: this
// migration returns at once, and open_and_prepare treats an absent data key as an error instead of
// creating a new one.
constexpr std::string_view kRecordVersion3 =
    "INSERT INTO local_schema_migrations (version, applied_at) "
    "VALUES (3, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))";

using Result = std::expected<void, std::string>;

std::unexpected<std::string> fail(std::string_view message) {
  return std::unexpected(std::string(message));
}

// A column that must hold text: not NULL, not a number or blob, valid UTF-8.
std::optional<std::string> text_column(const Statement& row, int column) {
  // The type is tested first because SQLite converts on request: a stored number 42 would
  // otherwise come back as the text "42" and pass.
  if (!row.column_is_text(column)) return std::nullopt;
  std::string text = row.column_text(column);
  if (!common::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// NULL is allowed; anything else must be valid text. The outer optional is
// the verdict, the inner one the value.
std::optional<std::optional<std::string>> optional_text_column(const Statement& row, int column) {
  // The inner type is spelled out on purpose. NULL must give a filled outer optional around an
  // empty inner one; a bare {} would give an empty outer optional, which means an invalid row.
  if (row.column_is_null(column)) return std::optional<std::string>{};
  auto text = text_column(row, column);
  if (!text) return std::nullopt;
  return std::optional<std::string>(std::move(*text));
}

// Reads every row of `sql` before any update of the table runs. `map` turns
// one row into a value or nullopt when the row is invalid.
template <typename Row, typename Map>
std::expected<std::vector<Row>, std::string> read_all_rows(sqlite3* connection, std::string_view sql,
                                                           std::string_view prepare_failed,
                                                           std::string_view row_invalid, Map map) {
  // SQLite does not define whether a running SELECT meets a row again after that row was updated.
  // Collecting everything first means a payload already sealed is not picked up a second time, at
  // the price of holding the whole table in memory.
  Statement query(connection, sql);
  if (!query.ok()) return fail(prepare_failed);
  std::vector<Row> rows;
  for (;;) {
    const int rc = query.step();
    if (rc == SQLITE_DONE) break;
    // A step that fails is reported with the same sentence as a row that holds bad data.
    if (rc != SQLITE_ROW) return fail(row_invalid);
    std::optional<Row> row = map(query);
    // One bad row stops the whole migration; skipping it would leave a readable payload in a store
    // marked as converted.
    if (!row) return fail(row_invalid);
    rows.push_back(std::move(*row));
  }
  return rows;
}

struct LegacySnapshotRow {
  std::string property_id;
  std::string resource_type;
  std::string resource_id;
  std::string payload_json;
};

struct LegacyOutboxRow {
  std::string operation_id;
  std::string payload_json;
};

// The server payload is empty when the stored column is NULL; that is a valid row.
struct LegacyConflictRow {
  std::string operation_id;
  std::string local_payload_json;
  std::optional<std::string> server_payload_json;
};

std::optional<LegacySnapshotRow> map_legacy_snapshot_row(const Statement& row) {
  auto property_id = text_column(row, 0);
  auto resource_type = text_column(row, 1);
  auto resource_id = text_column(row, 2);
  auto payload = text_column(row, 3);
  if (!property_id || !resource_type || !resource_id || !payload) return std::nullopt;
  return LegacySnapshotRow{std::move(*property_id), std::move(*resource_type), std::move(*resource_id),
                           std::move(*payload)};
}

std::optional<LegacyOutboxRow> map_legacy_outbox_row(const Statement& row) {
  auto operation_id = text_column(row, 0);
  auto payload = text_column(row, 1);
  if (!operation_id || !payload) return std::nullopt;
  return LegacyOutboxRow{std::move(*operation_id), std::move(*payload)};
}

std::optional<LegacyConflictRow> map_legacy_conflict_row(const Statement& row) {
  auto operation_id = text_column(row, 0);
  auto local_payload = text_column(row, 1);
  auto server_payload = optional_text_column(row, 2);
  // Only the outer optional of the server payload is tested, so a NULL response passes and a
  // number or blob does not.
  if (!operation_id || !local_payload || !server_payload) return std::nullopt;
  return LegacyConflictRow{std::move(*operation_id), std::move(*local_payload), std::move(*server_payload)};
}

// Seals a stored payload text: parse it as one JSON value, then protect_value.
std::expected<std::string, std::string> seal_payload(const crypto::DataProtectionKey& key,
                                                     std::string_view stored,
                                                     std::string_view invalid_message,
                                                     std::string_view context) {
  // Text that is not JSON is caught here, while the original is still in place, and not at some
  // later read of the envelope. What gets sealed is the parsed value, so the spacing of the stored
  // text is not preserved.
  auto value = common::read_json(stored);
  if (!value) return fail(invalid_message);
  return crypto::protect_value(key, *value, context);
}

// The legacy profile row, or nullopt when there is none.
std::expected<std::optional<database::LocalSessionProfile>, std::string> read_legacy_profile(
    sqlite3* connection) {
  Statement query(connection, kSelectProfile);
  if (!query.ok()) return fail(kProfileUnreadable);
  const int rc = query.step();
  // No profile row is an ordinary state: protect_profile then writes nothing and reports success.
  if (rc == SQLITE_DONE) return std::optional<database::LocalSessionProfile>{};
  if (rc != SQLITE_ROW) return fail(kProfileUnreadable);

  std::optional<std::string> columns[11];
  // Every column must hold text, so a single NULL among the eleven fails the migration.
  for (int i = 0; i < 11; ++i) {
    columns[i] = text_column(query, i);
    if (!columns[i]) return fail(kProfileUnreadable);
  }
  // Text that is not JSON and JSON that as_string_list does not accept both give nullopt, so each
  // list has one sentence for either case.
  auto parse_list = [](const std::string& text) -> std::optional<std::vector<std::string>> {
    auto value = common::read_json(text);
    if (!value) return std::nullopt;
    return common::as_string_list(*value);
  };
  auto roles = parse_list(*columns[8]);
  if (!roles) return fail(kRolesInvalid);
  auto permissions = parse_list(*columns[9]);
  if (!permissions) return fail(kPermissionsInvalid);

  // Filled by position: columns 0 to 7 in order, then the two parsed lists, then column 10. The
  // members are nearly all strings, so a swapped pair would compile unnoticed.
  return std::optional<database::LocalSessionProfile>(database::LocalSessionProfile{
      std::move(*columns[0]), std::move(*columns[1]), std::move(*columns[2]), std::move(*columns[3]),
      std::move(*columns[4]), std::move(*columns[5]), std::move(*columns[6]), std::move(*columns[7]),
      std::move(*roles), std::move(*permissions), std::move(*columns[10])});
}

Result protect_profile(sqlite3* connection, const crypto::DataProtectionKey& key) {
  auto profile = read_legacy_profile(connection);
  if (!profile) return std::unexpected(std::move(profile.error()));
  if (!*profile) return {};

  // The context is a constant because the table's profile is the single row with id 1, so there is
  // no row identifier to add.
  auto envelope = database::protect_session_profile(key, **profile, crypto::kSessionProfileContext);
  if (!envelope) return std::unexpected(std::move(envelope.error()));

  Statement update(connection, kUpdateProfile);
  if (!update.ok() || !update.bind_text(1, *envelope) || update.step() != SQLITE_DONE) {
    return fail(kProfileUpdateFailed);
  }
  return {};
}

Result protect_snapshots(sqlite3* connection, const crypto::DataProtectionKey& key) {
  // The rows are complete copies, so the updates below do not depend on an open query over the
  // same table.
  auto rows = read_all_rows<LegacySnapshotRow>(connection, kSelectSnapshots, kSnapshotsPrepareFailed,
                                               kSnapshotInvalid, map_legacy_snapshot_row);
  if (!rows) return std::unexpected(std::move(rows.error()));
  for (const LegacySnapshotRow& row : *rows) {
    auto sealed = seal_payload(key, row.payload_json, kSnapshotPayloadInvalid,
                               crypto::snapshot_context(row.property_id, row.resource_type, row.resource_id));
    // The error goes on as it came: either the sentence for a payload that is not JSON or the one
    // protect_value gave.
    if (!sealed) return std::unexpected(std::move(sealed.error()));
    Statement update(connection, kUpdateSnapshot);
    // The new payload is ?1 and the row's key follows as ?2 to ?4, in the order kUpdateSnapshot
    // names them.
    if (!update.ok() || !update.bind_text(1, *sealed) || !update.bind_text(2, row.property_id) ||
        !update.bind_text(3, row.resource_type) || !update.bind_text(4, row.resource_id) ||
        update.step() != SQLITE_DONE) {
      return fail(kSnapshotUpdateFailed);
    }
  }
  return {};
}

Result protect_outbox(sqlite3* connection, const crypto::DataProtectionKey& key) {
  auto rows = read_all_rows<LegacyOutboxRow>(connection, kSelectOutbox, kOutboxPrepareFailed,
                                             kOutboxInvalid, map_legacy_outbox_row);
  if (!rows) return std::unexpected(std::move(rows.error()));
  for (const LegacyOutboxRow& row : *rows) {
    // This is the same context the outbox queue uses, so list_outbox can open converted rows and
    // newly queued ones alike.
    auto sealed = seal_payload(key, row.payload_json, kOutboxPayloadInvalid,
                               crypto::operation_context(row.operation_id));
    if (!sealed) return std::unexpected(std::move(sealed.error()));
    Statement update(connection, kUpdateOutbox);
    if (!update.ok() || !update.bind_text(1, *sealed) || !update.bind_text(2, row.operation_id) ||
        update.step() != SQLITE_DONE) {
      return fail(kOutboxUpdateFailed);
    }
  }
  return {};
}

Result protect_conflicts(sqlite3* connection, const crypto::DataProtectionKey& key) {
  auto rows = read_all_rows<LegacyConflictRow>(connection, kSelectConflicts, kConflictsPrepareFailed,
                                               kConflictInvalid, map_legacy_conflict_row);
  if (!rows) return std::unexpected(std::move(rows.error()));
  for (const LegacyConflictRow& row : *rows) {
    // The local copy stays under the outbox row's context, as new conflicts
    // copy the outbox row's sealed text unchanged.
    auto local = seal_payload(key, row.local_payload_json, kConflictPayloadInvalid,
                              crypto::operation_context(row.operation_id));
    if (!local) return std::unexpected(std::move(local.error()));
    // Stays empty when the row had no server response, so that conflict is not given an invented
    // one.
    std::optional<std::string> server;
    if (row.server_payload_json) {
      // The server's answer gets a context function of its own, apart from the local copy's,
      // although both belong to the same operation id.
      auto sealed = seal_payload(key, *row.server_payload_json, kConflictResponseInvalid,
                                 crypto::conflict_server_context(row.operation_id));
      if (!sealed) return std::unexpected(std::move(sealed.error()));
      server = std::move(*sealed);
    }
    // Both payloads go into one update, so a row does not end up with one sealed and the other
    // readable.
    Statement update(connection, kUpdateConflict);
    if (!update.ok() || !update.bind_text(1, *local) || !update.bind_optional_text(2, server) ||
        !update.bind_text(3, row.operation_id) || update.step() != SQLITE_DONE) {
      return fail(kConflictUpdateFailed);
    }
  }
  return {};
}

// Everything between BEGIN IMMEDIATE and COMMIT. On failure the caller's
// transaction rolls back, the ALTER TABLE included.
Result protect_existing_rows(sqlite3* connection, const crypto::DataProtectionKey& key,
                             ImmediateTransaction& transaction) {
  // The column has to exist before protect_profile runs, because SQLite resolves column names when
  // it prepares an UPDATE.
  if (!run_statement(connection, kAddColumn)) return fail(kColumnFailed);
  if (auto done = protect_profile(connection, key); !done) return done;
  if (auto done = protect_snapshots(connection, key); !done) return done;
  if (auto done = protect_outbox(connection, key); !done) return done;
  if (auto done = protect_conflicts(connection, key); !done) return done;
  {
    // The version is recorded inside the same transaction as the sealed rows, so the store cannot
    // claim version 3 while payloads are still readable. The inner block ends the statement before
    // the commit.
    Statement record(connection, kRecordVersion3);
    if (!record.ok() || record.step() != SQLITE_DONE) return fail(kRecordFailed);
  }
  // Until this succeeds nothing above is permanent; a failed commit is reported like any other
  // failed step.
  if (!transaction.commit()) return fail(kCommitFailed);
  return {};
}

}  // namespace

std::expected<void, std::string> migrate_protected_storage(sqlite3* connection,
                                                           const crypto::DataProtectionKey& key) {
  auto version = read_schema_version(connection);
  if (!version) return std::unexpected(std::move(version.error()));
  // With versions 1 and 2 applied the largest is 2 and the work goes on; with 3 recorded it ends
  // here, so calling this on every start is harmless.
  if (*version > 2) return {};

  // An immediate transaction takes SQLite's write lock at the start, so a competing writer is met
  // here and not after rows have already been sealed.
  ImmediateTransaction transaction(connection);
  if (!transaction.begun()) return fail(kBeginFailed);
  return protect_existing_rows(connection, key, transaction);
}

}  // namespace korvane::database
