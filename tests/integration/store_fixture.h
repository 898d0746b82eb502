#pragma once
// A real store file opened through open_database with the in-memory vault,
// plus a second plain connection for arranging and inspecting rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "database/database.h"
#include "database/open_database.h"
#include "database/outbox_queue.h"
#include "support/child_process.h"
#include "support/legacy_store_fixture.h"
#include "support/memory_vault.h"

namespace korvane::testing {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }

  void open() {
    auto opened = database::open_database(file(), vault_);
    ASSERT_TRUE(opened) << opened.error();
    db_ = std::move(*opened);
  }

  // Closes the store's connection (dropping anything it left uncommitted)
  // and opens the file again, as a restart would.
  void reopen() {
    db_.reset();
    open();
  }

  [[nodiscard]] std::filesystem::path file() const { return folder_.path() / "vardeliqo-desktop.sqlite3"; }
  database::Database& db() { return *db_; }
  sqlite3* inspector() {
    if (!inspector_) inspector_ = connect(file());
    return inspector_.get();
  }

  // Queues a POS-like change with a small payload.
  void enqueue(std::string_view operation_id,
               const nlohmann::json& payload = nlohmann::json{{"outlet", "BAR"}, {"total", 12.5}}) {
    const database::NewOutboxOperation operation{operation_id, "prop-1", "user-1", "POS_ORDER",
                                                 "DESKTOP-ref", "POS_ORDER_CREATE", payload};
    auto queued = database::enqueue_operation(db(), operation);
    ASSERT_TRUE(queued) << queued.error();
  }

  TempFolder folder_;
  MemoryVault vault_;
  std::unique_ptr<database::Database> db_;
  TestConnection inspector_;
};

// Counts the statements a connection starts.
class StatementCounter {
 public:
  explicit StatementCounter(sqlite3* connection) : connection_(connection) {
    sqlite3_trace_v2(connection_, SQLITE_TRACE_STMT, &StatementCounter::on_statement, this);
  }
  StatementCounter(const StatementCounter&) = delete;
  StatementCounter& operator=(const StatementCounter&) = delete;
  ~StatementCounter() { sqlite3_trace_v2(connection_, 0, nullptr, nullptr); }
  [[nodiscard]] int count() const { return count_; }

 private:
  static int on_statement(unsigned, void* self, void*, void*) {
    ++static_cast<StatementCounter*>(self)->count_;
    return 0;
  }
  sqlite3* connection_;
  int count_ = 0;
};

inline constexpr std::string_view kStoreUnavailable =
    "The embedded desktop database is temporarily unavailable.";
inline constexpr std::string_view kIntegrityFailed =
    "The protected local payload failed integrity verification.";

}  // namespace korvane::testing
