/*
 * Gathers a snapshot of the workstation's local state for display by running a series of small
 * SELECTs inside one with_store call. Holding the store lock across them keeps other users of this
 * connection from changing the rows between two counts. The first value that cannot be read ends
 * the call with its own message, and the partly filled status is dropped. The queries cover
 * sync_outbox, sync_conflicts, sync_state, desktop_device and local_schema_migrations, and none of
 * them writes.
 */
#include "database/desktop_status.h"

#include "database/store_columns.h"

namespace korvane::database {

namespace {

constexpr std::string_view kIdentityUnavailable = "The desktop identity is unavailable.";
constexpr std::string_view kVersionUnavailable = "The local database version is unavailable.";
constexpr std::string_view kPendingUnavailable = "The pending-operation count is unavailable.";
constexpr std::string_view kConflictsUnavailable = "The conflict count is unavailable.";
constexpr std::string_view kSyncUnavailable = "The synchronization status is unavailable.";

constexpr std::string_view kSelectDevice = "SELECT id, property_id FROM desktop_device LIMIT 1";
// MAX over an empty table is NULL; COALESCE turns it into 0, so a store without migration rows
// reports version 0 instead of failing.
constexpr std::string_view kSelectVersion = "SELECT COALESCE(MAX(version), 0) FROM local_schema_migrations";
constexpr std::string_view kCountPending =
    "SELECT COUNT(*) FROM sync_outbox WHERE status IN ('PENDING', 'SYNCING')";
constexpr std::string_view kCountAll = "SELECT COUNT(*) FROM sync_outbox";
constexpr std::string_view kCountOfOthers = "SELECT COUNT(*) FROM sync_outbox WHERE user_id <> ?1";
constexpr std::string_view kCountConflicts = "SELECT COUNT(*) FROM sync_conflicts WHERE resolved_at IS NULL";
constexpr std::string_view kSelectLastSync = "SELECT last_successful_sync_at FROM sync_state WHERE id = 1";

// Meant for aggregate queries, which return exactly one row even over an empty table. A missing
// row therefore counts as a failure, not as zero.
std::optional<std::int64_t> single_integer(sqlite3* connection, std::string_view sql) {
  Statement query(connection, sql);
  if (!query.ok() || query.step() != SQLITE_ROW) return std::nullopt;
  return integer_column(query, 0);
}

// With 5 outbox rows of which 2 belong to the signed-in user the result is 3; with nobody signed
// in it is 5. An absent user needs its own query because comparing with a bound NULL would match
// no row and give 0.
std::optional<std::int64_t> rows_of_others(sqlite3* connection, std::optional<std::string_view> signed_in_user) {
  if (!signed_in_user) return single_integer(connection, kCountAll);
  Statement query(connection, kCountOfOthers);
  if (!query.ok() || !query.bind_text(1, *signed_in_user) || query.step() != SQLITE_ROW) return std::nullopt;
  return integer_column(query, 0);
}

}  // namespace

std::expected<DesktopStatus, std::string> read_desktop_status(Database& database,
                                                              std::optional<std::string_view> signed_in_user) {
  return with_store(database, [signed_in_user](sqlite3* connection) -> std::expected<DesktopStatus, std::string> {
    DesktopStatus status;
    {
      Statement query(connection, kSelectDevice);
      if (!query.ok() || query.step() != SQLITE_ROW) return store_failure(kIdentityUnavailable);
      auto id = text_column(query, 0);
      auto property = nullable_text_column(query, 1);
      // The two layers of property differ: an empty outer optional is a failed read, while a NULL
      // column arrives as a filled outer optional with nullopt inside and means unlinked.
      if (!id || !property) return store_failure(kIdentityUnavailable);
      status.device_id = std::move(*id);
      status.property_id = std::move(*property);
    }

    const auto version = single_integer(connection, kSelectVersion);
    if (!version) return store_failure(kVersionUnavailable);
    status.schema_version = *version;

    const auto pending = single_integer(connection, kCountPending);
    if (!pending) return store_failure(kPendingUnavailable);
    status.pending_operations = *pending;

    const auto conflicts = single_integer(connection, kCountConflicts);
    if (!conflicts) return store_failure(kConflictsUnavailable);
    status.conflicts = *conflicts;

    {
      Statement query(connection, kSelectLastSync);
      if (!query.ok() || query.step() != SQLITE_ROW) return store_failure(kSyncUnavailable);
      auto last_sync = nullable_text_column(query, 0);
      // Only a failed read stops here. A NULL time, as before the first successful sync, passes
      // and leaves the field nullopt.
      if (!last_sync) return store_failure(kSyncUnavailable);
      status.last_successful_sync_at = std::move(*last_sync);
    }

    // Counts every status, unlike pending_operations, so it can be the larger number: one PENDING
    // row of the signed-in user and two CONFLICT rows of somebody else give 1 pending and 2
    // awaiting.
    const auto others = rows_of_others(connection, signed_in_user);
    if (!others) return store_failure(kPendingUnavailable);
    status.awaiting_other_users = *others;

    status.storage_protection = std::string(kStorageProtectionLabel);
    return status;
  });
}

}  // namespace korvane::database
