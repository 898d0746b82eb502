#include "database/open_database.h"

#include "common/utf8.h"
#include "common/uuid.h"
#include "crypto/data_key_vault.h"
#include "database/protected_storage_migration.h"
#include "database/schema_sql.h"
#include "platform/private_files.h"

namespace korvane::database {

namespace {

constexpr std::string_view kOpenFailed = "The embedded desktop database could not be opened.";
constexpr std::string_view kSettingsFailed = "The embedded database settings could not be applied.";
constexpr std::string_view kVersionReadFailed = "The local database version could not be read.";
constexpr std::string_view kMigrationV1Failed =
    "The embedded database migration could not be completed.";
constexpr std::string_view kMigrationV2Failed =
    "The desktop authentication migration could not be completed.";
constexpr std::string_view kDeviceReadFailed = "The desktop device identity could not be read.";
constexpr std::string_view kDeviceSaveFailed = "The desktop device identity could not be saved.";
constexpr std::string_view kIdentityUnavailable = "The desktop identity is unavailable.";

constexpr std::string_view kSelectDeviceId = "SELECT id FROM desktop_device LIMIT 1";
constexpr std::string_view kUpsertDevice =
    "INSERT INTO desktop_device (id, created_at, last_opened_at) "
    "VALUES (?1, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) "
    "ON CONFLICT(id) DO UPDATE SET "
    "last_opened_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now')";

std::unexpected<std::string> fail(std::string_view message) {
  return std::unexpected(std::string(message));
}

enum class DeviceRead { Found, Absent, Failed };

DeviceRead read_device_id(sqlite3* connection, std::string& id) {
  Statement stmt(connection, kSelectDeviceId);
  if (!stmt.ok()) return DeviceRead::Failed;
  const int rc = stmt.step();
  if (rc == SQLITE_DONE) return DeviceRead::Absent;
  if (rc != SQLITE_ROW || !stmt.column_is_text(0)) return DeviceRead::Failed;
  id = stmt.column_text(0);
  return DeviceRead::Found;
}

}  // namespace

std::string missing_data_key_error() { return std::string(kMissingDataKeyMessage); }

std::expected<std::int64_t, std::string> read_schema_version(sqlite3* connection) {
  Statement stmt(connection, "SELECT COALESCE(MAX(version), 0) FROM local_schema_migrations");
  if (!stmt.ok() || stmt.step() != SQLITE_ROW || !stmt.column_is_integer(0)) {
    return fail(kVersionReadFailed);
  }
  return stmt.column_int64(0);
}

std::expected<std::unique_ptr<Database>, std::string> open_database(
    const std::filesystem::path& path, platform::CredentialVault& vault) {
  const std::string utf8_path = path.string();
  if (utf8_path.find('\0') != std::string::npos || !common::is_valid_utf8(utf8_path)) {
    return fail(kOpenFailed);
  }

  // The engine creates files readable by everyone the umask lets through;
  // the store is created owner-only first, and its side files take its mode.
  if (!utf8_path.starts_with("file:") && utf8_path != ":memory:") {
    if (!platform::ensure_private_file(path)) return fail(kOpenFailed);
  }

  sqlite3* raw = nullptr;
  const int open_flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(utf8_path.c_str(), &raw, open_flags, nullptr);
  SqliteConnection connection(raw);  // closes on every failure path below
  if (rc != SQLITE_OK) return fail(kOpenFailed);

  // Switching to WAL needs the file to itself for a moment: wait for a reader
  // that has it open (a backup, a support tool) rather than fail the start.
  sqlite3_busy_timeout(connection.get(), 5000);
  if (!run_batch(connection.get(), CONNECTION_SETTINGS_SQL)) return fail(kSettingsFailed);

  auto version = read_schema_version(connection.get());
  if (!version) return std::unexpected(version.error());
  if (*version <= 0) {
    if (!run_batch(connection.get(), MIGRATION_V1_SQL)) return fail(kMigrationV1Failed);
    if (!run_batch(connection.get(), MIGRATION_V2_SQL)) return fail(kMigrationV2Failed);
  } else if (*version == 1) {
    if (!run_batch(connection.get(), MIGRATION_V2_SQL)) return fail(kMigrationV2Failed);
  }
  if (!run_batch(connection.get(), UNCONFIRMED_RUNS_SQL)) return fail(kMigrationV1Failed);

  std::string device_id;
  switch (read_device_id(connection.get(), device_id)) {
    case DeviceRead::Found:
      break;
    case DeviceRead::Absent: {
      auto fresh = common::new_uuid_v4();
      if (!fresh) return fail(kDeviceReadFailed);
      device_id = std::move(*fresh);
      break;
    }
    case DeviceRead::Failed:
      return fail(kDeviceReadFailed);
  }

  {
    Statement upsert(connection.get(), kUpsertDevice);
    if (!upsert.ok() || !upsert.bind_text(1, device_id) || upsert.step() != SQLITE_DONE) {
      return fail(kDeviceSaveFailed);
    }
  }

  if (read_device_id(connection.get(), device_id) != DeviceRead::Found) return fail(kIdentityUnavailable);

  version = read_schema_version(connection.get());
  if (!version) return std::unexpected(version.error());

  auto loaded = crypto::load_data_key(vault, device_id);
  if (!loaded) return std::unexpected(loaded.error());
  crypto::DataProtectionKey key;
  if (*loaded) {
    key = **loaded;
  } else if (*version >= 3) {
    return fail(kMissingDataKeyMessage);
  } else {
    auto created = crypto::create_data_key(vault, device_id);
    if (!created) return std::unexpected(created.error());
    key = *created;
  }

  if (auto migrated = migrate_protected_storage(connection.get(), key); !migrated) {
    return std::unexpected(migrated.error());
  }

  auto database = std::make_unique<Database>();
  database->key = key;
  database->connection = std::move(connection);
  database->device_id = std::move(device_id);
  return database;
}

}  // namespace korvane::database
