#include "database/store_checkpoint.h"

#include <mutex>
#include <thread>

namespace korvane::database {

namespace {

// At close a reader in another process (a backup, a support tool) gets a
// moment to finish; past it the log is left for the next open to take over.
constexpr int kCloseBusyTimeoutMs = 1000;
constexpr auto kLockRetry = std::chrono::milliseconds(10);

}  // namespace

std::expected<void, std::string> checkpoint_store(Database& db) {
  return with_store(db, [](sqlite3* connection) -> std::expected<void, std::string> {
    const int rc = sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) return std::unexpected(std::string("The local store could not be checkpointed."));
    return {};
  });
}

bool close_store(Database& db, std::chrono::steady_clock::time_point deadline) {
  // Asked again and again rather than waited for: closing never waits
  // without end for an operation a command abandoned midway.
  std::unique_lock lock(db.lock.mutex, std::try_to_lock);
  while (!lock.owns_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockRetry);
    (void)lock.try_lock();
  }
  if (db.lock.closed) return true;
  db.lock.closed = true;
  if (sqlite3* connection = db.connection.get()) {
    ensure_autocommit(connection);
    sqlite3_busy_timeout(connection, kCloseBusyTimeoutMs);
    (void)sqlite3_wal_checkpoint_v2(connection, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
  // As the last connection to the file, closing checkpoints once more and
  // deletes the "-wal" and "-shm" files.
  db.connection.reset();
  return true;
}

}  // namespace korvane::database
