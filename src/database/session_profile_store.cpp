/*
 * Keeps one session profile in the local store as a sealed envelope in row 1. A save seals the
 * profile first and then upserts the row through with_store; a load reads the envelope back and
 * opens it; a clear deletes the row. Save and load have to use the same database key and
 * kSessionProfileContext. SQL failures are reported with the fixed messages below, while sealing
 * and opening failures keep the message they came with.
 */
#include "database/session_profile_store.h"

#include "crypto/payload_context.h"
#include "database/local_session_profile.h"
#include "database/store_columns.h"

namespace korvane::database {

namespace {

constexpr std::string_view kSaveFailed = "The authenticated desktop profile could not be saved.";
constexpr std::string_view kReadFailed = "The authenticated desktop profile could not be read.";
constexpr std::string_view kClearFailed = "The local desktop session could not be cleared.";

// Every column is replaced, so nothing of an earlier profile or of the plain
// columns from before sealing survives a save.
constexpr std::string_view kUpsertProfile =
    "INSERT INTO desktop_session_profile ( id, user_id, email, first_name, last_name, property_id, "
    "property_name, currency, timezone, roles_json, permissions_json, last_validated_at, protected_profile ) "
    "VALUES ( 1, ?1, '', '', '', ?2, '', '', '', '[]', '[]', '0', ?3 ) "
    "ON CONFLICT(id) DO UPDATE SET user_id = excluded.user_id, email = excluded.email, "
    "first_name = excluded.first_name, last_name = excluded.last_name, property_id = excluded.property_id, "
    "property_name = excluded.property_name, currency = excluded.currency, timezone = excluded.timezone, "
    "roles_json = excluded.roles_json, permissions_json = excluded.permissions_json, "
    "last_validated_at = excluded.last_validated_at, protected_profile = excluded.protected_profile";
// Reads the envelope alone; the user_id and property_id stored in the clear beside it play no part
// in rebuilding the profile.
constexpr std::string_view kSelectProfile = "SELECT protected_profile FROM desktop_session_profile WHERE id = 1";
constexpr std::string_view kDeleteProfile = "DELETE FROM desktop_session_profile WHERE id = 1";

}  // namespace

std::expected<void, std::string> save_session_profile(Database& database,
                                                      const database::LocalSessionProfile& profile) {
  // Sealed before the lock, so the cipher work never holds up other store users.
  auto envelope = database::protect_session_profile(database.key, profile, crypto::kSessionProfileContext);
  // Leaving here means no statement has run, so a profile saved earlier stays as it was when
  // sealing fails.
  if (!envelope) return std::unexpected(std::move(envelope.error()));

  return with_store(database, [&](sqlite3* connection) -> std::expected<void, std::string> {
    Statement upsert(connection, kUpsertProfile);
    // The chain stops at the first failure, so the statement is stepped only with all three
    // parameters bound. An upsert without RETURNING yields no rows, hence SQLITE_DONE on the first
    // step is the one success. The ids are bound as plain text; the rest of the profile reaches
    // the row only inside the envelope.
    if (!upsert.ok() || !upsert.bind_text(1, profile.user_id) || !upsert.bind_text(2, profile.property_id) ||
        !upsert.bind_text(3, *envelope) || upsert.step() != SQLITE_DONE) {
      return store_failure(kSaveFailed);
    }
    return {};
  });
}

std::expected<std::optional<database::LocalSessionProfile>, std::string> load_session_profile(
    Database& database) {
  using Result = std::expected<std::optional<database::LocalSessionProfile>, std::string>;
  return with_store(database, [&](sqlite3* connection) -> Result {
    Statement query(connection, kSelectProfile);
    if (!query.ok()) return store_failure(kReadFailed);
    const int rc = query.step();
    // The select matches at most one row, so SQLITE_DONE on the first step means nothing is
    // stored. Any other code but SQLITE_ROW is a failed read and must not pass for an absent
    // profile.
    if (rc == SQLITE_DONE) return std::optional<database::LocalSessionProfile>{};
    if (rc != SQLITE_ROW) return store_failure(kReadFailed);
    // Two layers to tell apart: the outer one is empty when the column could not be read, the
    // inner one when it holds SQL NULL. The first is an error. The second is a row without an
    // envelope and counts as no profile, just like a missing row.
    auto envelope = nullable_text_column(query, 0);
    if (!envelope) return store_failure(kReadFailed);
    if (!*envelope) return std::optional<database::LocalSessionProfile>{};

    auto profile = database::unprotect_session_profile(database.key, **envelope, crypto::kSessionProfileContext);
    if (!profile) return std::unexpected(std::move(profile.error()));
    return std::optional<database::LocalSessionProfile>(std::move(*profile));
  });
}

std::expected<void, std::string> clear_session_profile(Database& database) {
  return with_store(database, [](sqlite3* connection) -> std::expected<void, std::string> {
    // Deleting zero rows is still a successful statement in SQL, which is why clearing an empty
    // store succeeds.
    if (!run_statement(connection, kDeleteProfile)) return store_failure(kClearFailed);
    return {};
  });
}

}  // namespace korvane::database
