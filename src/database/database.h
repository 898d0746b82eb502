#pragma once
#include <expected>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

#include "crypto/data_protection_key.h"
#include "database/sqlite_handle.h"

namespace korvane::database {

inline constexpr std::string_view kStoreUnavailableMessage =
    "The embedded desktop database is temporarily unavailable.";

// The store lock: one plain mutex plus the poisoned flag that an operation
// left abnormally sets for the rest of the process, and the closed flag set
// when the store is closed at the end of the process.
struct StoreLock {
  std::mutex mutex;
  bool poisoned = false;
  bool closed = false;
};

// The one store handle of the process: the data key, the lock, and the single
// connection that is only touched while the lock is held.
struct Database {
  crypto::DataProtectionKey key;
  StoreLock lock;
  SqliteConnection connection;
  // The workstation's id as open_database read it back (see
  // opened_device_id); empty for a handle made some other way.
  std::string device_id;
};

template <typename F>
using StoreResult = std::invoke_result_t<F, sqlite3*>;

// Runs one store operation under the store lock. `body` gets the connection
// and returns std::expected<T, std::string>. A poisoned or closed store fails
// at once without running a statement; an exception escaping `body` poisons
// the store and propagates to the command boundary.
template <typename F>
StoreResult<F> with_store(Database& db, F&& body) {
  std::lock_guard guard(db.lock.mutex);
  if (db.lock.poisoned || db.lock.closed) return std::unexpected(std::string(kStoreUnavailableMessage));
  try {
    return std::forward<F>(body)(db.connection.get());
  } catch (...) {
    db.lock.poisoned = true;
    throw;
  }
}

// BEGIN IMMEDIATE ... COMMIT that rolls back unless committed. Whatever
// happens, the connection is in autocommit mode once this object is gone.
class ImmediateTransaction {
 public:
  explicit ImmediateTransaction(sqlite3* db);
  ImmediateTransaction(const ImmediateTransaction&) = delete;
  ImmediateTransaction& operator=(const ImmediateTransaction&) = delete;
  ~ImmediateTransaction();

  [[nodiscard]] bool begun() const { return begun_; }
  // False when COMMIT failed; the transaction is rolled back in that case.
  [[nodiscard]] bool commit();

 private:
  sqlite3* db_;
  bool begun_ = false;
  bool finished_ = false;
};

}  // namespace korvane::database
