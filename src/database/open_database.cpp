#include "database/open_database.h"

#include "common/utf8.h"
#include "common/uuid.h"
#include "crypto/data_key_vault.h"
#include "database/protected_storage_migration.h"
#include "database/schema_sql.h"
#include "database/store_file_check.h"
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

// No SQLITE_OPEN_CREATE for the store file: it is created owner-only before
// the open, and only when nothing stands at its path.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

constexpr std::string_view kSelectDeviceId = "SELECT id FROM desktop_device LIMIT 1";
constexpr std::string_view kUpsertDevice =
    "INSERT INTO desktop_device (id, created_at, last_opened_at) "
    "VALUES (?1, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'), strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) "
    "ON CONFLICT(id) DO UPDATE SET "
    "last_opened_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now')";

std::unexpected<StoreOpenFailure> fail(std::string_view message) {
  return std::unexpected(StoreOpenFailure{std::string(message)});
}

std::unexpected<StoreOpenFailure> failed_with(std::string message) {
  return std::unexpected(StoreOpenFailure{std::move(message)});
}

constexpr const char* kSideFileSuffixes[] = {"-wal", "-shm", "-journal"};

std::filesystem::path side_file(const std::filesystem::path& file, const char* suffix) {
  auto side = file;
  side += suffix;
  return side;
}

bool exists_as_entry(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::not_found;
}

// The store's folder with every link on its way resolved: the engine's
// no-follow open refuses a link anywhere in the path, and only the store
// file and its side files are meant (a home folder reached through a link
// is an ordinary set-up).
std::filesystem::path with_resolved_folder(const std::filesystem::path& path) {
  std::error_code error;
  const auto folder = std::filesystem::canonical(path.has_parent_path() ? path.parent_path() : ".", error);
  if (error) return path;
  return folder / path.filename();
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
    return std::unexpected(std::string(kVersionReadFailed));
  }
  return stmt.column_int64(0);
}

namespace {

// Opens `utf8_path` and makes it the store: settings, schema, identity, key.
// `existing`: the file was there before this start and must show its
// identity before anything is written to it.
std::expected<std::unique_ptr<Database>, StoreOpenFailure> open_and_prepare(const std::filesystem::path& file,
                                                                          const std::string& utf8_path,
                                                                          int open_flags, bool existing,
                                                                          platform::CredentialVault& vault) {
  // What reading an existing store may add beside it (the engine's shared
  // memory file, an empty log) is taken away again if the store is refused.
  bool side_existed[std::size(kSideFileSuffixes)] = {};
  for (std::size_t i = 0; i < std::size(kSideFileSuffixes); ++i) {
    side_existed[i] = exists_as_entry(side_file(file, kSideFileSuffixes[i]));
  }

  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(utf8_path.c_str(), &raw, open_flags, nullptr);
  SqliteConnection connection(raw);  // closes on every failure path below
  if (rc != SQLITE_OK) return fail(kOpenFailed);

  // Switching to WAL needs the file to itself for a moment: wait for a reader
  // that has it open (a backup, a support tool) rather than fail the start.
  sqlite3_busy_timeout(connection.get(), 5000);

  if (existing) {
    // Closing must not fold a log into a file that is then refused.
    sqlite3_db_config(connection.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (read_existing_identity(connection.get()) == IdentityVerdict::Missing) {
      connection.reset();
      for (std::size_t i = 0; i < std::size(kSideFileSuffixes); ++i) {
        std::error_code ignored;
        if (!side_existed[i]) std::filesystem::remove(side_file(file, kSideFileSuffixes[i]), ignored);
      }
      return std::unexpected(StoreOpenFailure{damaged_store_message(file), true});
    }
    sqlite3_db_config(connection.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Ours: it and its side files are made owner-only, as a new store is.
    if (!platform::ensure_private_file(file)) return fail(kOpenFailed);
  }

  if (!run_batch(connection.get(), CONNECTION_SETTINGS_SQL)) return fail(kSettingsFailed);

  auto version = read_schema_version(connection.get());
  if (!version) return failed_with(std::move(version.error()));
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
  if (!version) return failed_with(std::move(version.error()));

  auto loaded = crypto::load_data_key(vault, device_id);
  if (!loaded) return failed_with(std::move(loaded.error()));
  crypto::DataProtectionKey key;
  if (*loaded) {
    key = **loaded;
  } else if (*version >= 3) {
    return fail(kMissingDataKeyMessage);
  } else {
    auto created = crypto::create_data_key(vault, device_id);
    if (!created) return failed_with(std::move(created.error()));
    key = *created;
  }

  if (auto migrated = migrate_protected_storage(connection.get(), key); !migrated) {
    return failed_with(std::move(migrated.error()));
  }

  auto database = std::make_unique<Database>();
  database->key = key;
  database->connection = std::move(connection);
  database->device_id = std::move(device_id);
  return database;
}

}  // namespace

std::expected<std::unique_ptr<Database>, StoreOpenFailure> open_store(const std::filesystem::path& path,
                                                                     platform::CredentialVault& vault) {
  const std::string given = path.string();
  if (given.find('\0') != std::string::npos || !common::is_valid_utf8(given)) return fail(kOpenFailed);

  // SQLite's own names ("file:" addresses, an in-memory store) are opened as
  // given; they are not files of the data folder.
  if (given.starts_with("file:") || given == ":memory:") {
    return open_and_prepare(path, given, kOpenFlags | SQLITE_OPEN_CREATE, false, vault);
  }

  const std::filesystem::path file = with_resolved_folder(path);
  const std::string utf8_path = file.string();
  if (!common::is_valid_utf8(utf8_path)) return fail(kOpenFailed);
  auto presence = inspect_store_path(file);
  if (!presence) return std::unexpected(StoreOpenFailure{std::move(presence.error()), true});
  const bool existing = *presence == StorePresence::Present;

  // The engine creates files readable by everyone the umask lets through;
  // a new store is created owner-only first, and its side files take its
  // mode. So the engine itself never creates the store, and a link put in
  // its place meanwhile is not followed.
  if (!existing && !platform::ensure_private_file(file)) return fail(kOpenFailed);
  auto opened = open_and_prepare(file, utf8_path, kOpenFlags | SQLITE_OPEN_NOFOLLOW, existing, vault);
  if (!opened && !existing) {
    // Half made by this start: gone again, so the next start begins afresh.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    for (const char* suffix : kSideFileSuffixes) std::filesystem::remove(side_file(file, suffix), ignored);
  }
  return opened;
}

std::expected<std::unique_ptr<Database>, std::string> open_database(const std::filesystem::path& path,
                                                                   platform::CredentialVault& vault) {
  auto opened = open_store(path, vault);
  if (!opened) return std::unexpected(std::move(opened.error().message));
  return std::move(*opened);
}

}  // namespace korvane::database
