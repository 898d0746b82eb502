/*
 * Caches data sets in local_snapshots, one sealed payload for each property, resource type and
 * resource id. The two save functions differ only in how they seal their input, and both hand the
 * result to store_sealed for the upsert. The two load functions share load_sealed in the same way
 * and differ in how they open the payload. Both directions build the context from the same three
 * ids, so a payload is opened under the identity of the row it was saved to.
 * snapshot_envelope_text needs no store and only wraps data for a reply.
 */
#include "database/snapshot_cache.h"

#include "common/json_text_writer.h"
#include "crypto/payload_context.h"
#include "crypto/protected_value.h"
#include "database/store_columns.h"

namespace korvane::database {

namespace {

constexpr std::string_view kSaveFailed = "The local snapshot could not be saved.";
constexpr std::string_view kReadFailed = "The local snapshot could not be read.";

// The conflict target is the table's primary key, so a second save for the same three ids updates
// the row in place. SQLite keeps 'now' fixed within one step, so server_updated_at and cached_at
// get the same local time. The version column is 0 on insert and is left untouched by an update.
// RETURNING hands back the new cached_at in both cases.
constexpr std::string_view kUpsertSnapshot =
    "INSERT INTO local_snapshots ( property_id, resource_type, resource_id, version, payload_json, "
    "server_updated_at, cached_at ) VALUES ( ?1, ?2, ?3, 0, ?4, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), "
    "strftime('%Y-%m-%dT%H:%M:%fZ', 'now') ) "
    "ON CONFLICT(property_id, resource_type, resource_id) DO UPDATE SET payload_json = excluded.payload_json, "
    "server_updated_at = excluded.server_updated_at, cached_at = excluded.cached_at RETURNING cached_at";
// Names the whole primary key, so it finds one row or none.
constexpr std::string_view kSelectSnapshot =
    "SELECT payload_json, cached_at FROM local_snapshots WHERE property_id = ?1 AND resource_type = ?2 "
    "AND resource_id = ?3";

}  // namespace

namespace {

// The row's new cached_at.
std::expected<std::string, std::string> store_sealed(Database& database, std::string_view property_id,
                                                     std::string_view resource_type, std::string_view resource_id,
                                                     std::expected<std::string, std::string> sealed) {
  // Callers pass the sealing result unchecked, so this is the single place where a sealing failure
  // ends a save. Sealing happens while the argument is evaluated, before with_store is entered.
  if (!sealed) return std::unexpected(std::move(sealed.error()));
  return with_store(database, [&](sqlite3* connection) -> std::expected<std::string, std::string> {
    Statement upsert(connection, kUpsertSnapshot);
    // SQLITE_ROW is the success code here, not SQLITE_DONE, because RETURNING makes the upsert
    // produce a row.
    if (!upsert.ok() || !upsert.bind_text(1, property_id) || !upsert.bind_text(2, resource_type) ||
        !upsert.bind_text(3, resource_id) || !upsert.bind_text(4, *sealed) || upsert.step() != SQLITE_ROW) {
      return store_failure(kSaveFailed);
    }
    // Read the column before stepping again, since the next step leaves the row. The second step
    // runs the statement to its end, where an autocommit write is committed, so a save counts as
    // done only after SQLITE_DONE.
    auto cached_at = text_column(upsert, 0);
    if (!cached_at || upsert.step() != SQLITE_DONE) return store_failure(kSaveFailed);
    return std::move(*cached_at);
  });
}

// Reads the row and opens its payload with `open(column_text, context)`.
template <typename Data, typename Open>
std::expected<std::optional<Data>, std::string> load_sealed(Database& database, std::string_view property_id,
                                                            std::string_view resource_type,
                                                            std::string_view resource_id, Open open) {
  using Result = std::expected<std::optional<Data>, std::string>;
  // Data must be an aggregate whose first member takes the opened value and whose second takes
  // cached_at. The callable must return an expected whose error is a string.
  return with_store(database, [&](sqlite3* connection) -> Result {
    Statement query(connection, kSelectSnapshot);
    if (!query.ok() || !query.bind_text(1, property_id) || !query.bind_text(2, resource_type) ||
        !query.bind_text(3, resource_id)) {
      return store_failure(kReadFailed);
    }
    const int rc = query.step();
    // No row is a cache miss, a success with an empty optional; other codes besides SQLITE_ROW are
    // errors.
    if (rc == SQLITE_DONE) return std::optional<Data>{};
    if (rc != SQLITE_ROW) return store_failure(kReadFailed);
    auto payload = text_column(query, 0);
    auto cached_at = text_column(query, 1);
    if (!payload || !cached_at) return store_failure(kReadFailed);

    // The context comes from the ids asked for, the same ones the save used. Changing how it is
    // built on one side only would leave saved rows that no longer match.
    auto data = open(*payload, crypto::snapshot_context(property_id, resource_type, resource_id));
    if (!data) return std::unexpected(std::move(data.error()));
    // Braces fill the members in declaration order, so data has to stay ahead of cached_at in both
    // snapshot structs.
    return std::optional<Data>(Data{std::move(*data), std::move(*cached_at)});
  });
}

}  // namespace

std::expected<void, std::string> save_snapshot(Database& database, std::string_view property_id,
                                               std::string_view resource_type, std::string_view resource_id,
                                               const nlohmann::json& data) {
  auto stored = store_sealed(database, property_id, resource_type, resource_id,
                             crypto::protect_value(database.key, data,
                                                   crypto::snapshot_context(property_id, resource_type, resource_id)));
  // The timestamp from store_sealed is dropped here; only success or the error message goes on to
  // the caller.
  if (!stored) return std::unexpected(std::move(stored.error()));
  return {};
}

std::expected<std::string, std::string> save_snapshot_text(Database& database, std::string_view property_id,
                                                    std::string_view resource_type, std::string_view resource_id,
                                                    const common::CheckedJson& data) {
  return store_sealed(database, property_id, resource_type, resource_id,
                      crypto::protect_checked_json(database.key, data,
                                                   crypto::snapshot_context(property_id, resource_type, resource_id)));
}

std::expected<std::optional<LocalSnapshot>, std::string> load_snapshot(Database& database,
                                                                       std::string_view property_id,
                                                                       std::string_view resource_type,
                                                                       std::string_view resource_id) {
  // The lambda opens the payload into a JSON tree; load_checked_snapshot follows the same path but
  // keeps it as checked text.
  return load_sealed<LocalSnapshot>(database, property_id, resource_type, resource_id,
                                    [&](std::string_view column, const std::string& context) {
                                      return crypto::unprotect_value(database.key, column, context);
                                    });
}

std::expected<std::optional<LocalCheckedSnapshot>, std::string> load_checked_snapshot(
    Database& database, std::string_view property_id, std::string_view resource_type,
    std::string_view resource_id) {
  return load_sealed<LocalCheckedSnapshot>(database, property_id, resource_type, resource_id,
                                           [&](std::string_view column, const std::string& context) {
                                             return crypto::unprotect_checked_json(database.key, column, context);
                                           });
}

std::optional<common::CheckedJson> snapshot_envelope_text(const common::CheckedJson& data, std::string_view source,
                                                          std::string_view cached_at) {
  // With data [1], source "local" and cached_at "t", the result is an object holding data [1],
  // then source "local", then cachedAt "t". Data goes in through checked, not string, so it
  // becomes a nested value and not a quoted one.
  common::JsonTextWriter out;
  out.begin_object();
  out.key("data");
  out.checked(data);
  out.key("source");
  out.string(source);
  out.key("cachedAt");
  out.string(cached_at);
  out.end_object();
  // The calls above are not tested one by one; a failed write shows up here as nullopt. Finishing
  // consumes the writer, so it must be the last use of out.
  return std::move(out).finish();
}

}  // namespace korvane::database
