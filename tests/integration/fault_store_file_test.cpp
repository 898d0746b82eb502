// The store's file system misbehaving: a read-only folder, a full disk (a
// store file that is not SQLite is refused as damaged: see
// store_file_refusal_test.cpp). Start-up (the real executable) stops with
// exit status 101 and the store's fixed sentence; a store operation on a full
// disk answers its own fixed sentence, changes nothing, and works again once
// there is room. Nothing crashes and nothing is left half done.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/dispatcher.h"
#include "app/desktop_commands.h"
#include "database/local_session_profile.h"
#include "database/conflict_store.h"
#include "database/desktop_status.h"
#include "database/device_link.h"
#include "database/open_database.h"
#include "database/outbox_queue.h"
#include "database/session_profile_store.h"
#include "database/snapshot_cache.h"
#include "support/child_process.h"
#include "support/command_replies.h"
#include "support/legacy_store_fixture.h"
#include "support/memory_vault.h"
#include "support/scoped_tmpfs.h"
#include "support/test_session.h"

namespace korvane::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr std::string_view kIdentifier = "com.tavorendiquist.korvane.erp";
constexpr std::string_view kStoreName = "vardeliqo-desktop.sqlite3";
constexpr std::string_view kSetupFailed = "Failed to setup app: error encountered during setup hook: ";

constexpr std::string_view kSettingsFailed = "The embedded database settings could not be applied.";
constexpr std::string_view kOpenFailed = "The embedded desktop database could not be opened.";

bool in_test_session() {
  const char* marker = std::getenv("KORVANE_TEST_SECRET_SERVICE");
  return marker != nullptr && std::string_view(marker) == "1" && std::getenv("DISPLAY") != nullptr;
}

std::string file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A version-2 store as an older build left it, closed cleanly.
void write_old_store(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  create_version2_store(folder / kStoreName, "0b7e4c1a-2d3f-4a5b-8c6d-7e8f9a0b1c2d");
}

// ---------------------------------------------------------------------------
// Start-up

struct StartupCase {
  const char* label;
  // Where the data folder lives: a plain temporary folder, or a small tmpfs
  // of this many bytes.
  std::size_t tmpfs_bytes;
  // Prepares the application's folder (data home / identifier) and the disk.
  std::function<void(const std::filesystem::path& app_folder, ScopedTmpfs* disk)> arrange;
  std::string_view message;
};

TEST(FaultStoreFileAtStartup, EachBrokenStoreStopsStartWithItsFixedSentence) {
  KORVANE_REQUIRE_TEST_SESSION(in_test_session(), "a display and the private Secret Service");
  const std::vector<StartupCase> cases = {
      {"a read-only folder without a store", 1 << 20,
       [](const std::filesystem::path& folder, ScopedTmpfs* disk) {
         std::filesystem::create_directories(folder);
         ASSERT_TRUE(disk->make_read_only());
       },
       kOpenFailed},
      {"a read-only folder holding a store", 1 << 20,
       [](const std::filesystem::path& folder, ScopedTmpfs* disk) {
         write_old_store(folder);
         ASSERT_TRUE(disk->make_read_only());
       },
       kSettingsFailed},
      {"a full disk without a store", 256 << 10,
       [](const std::filesystem::path& folder, ScopedTmpfs* disk) {
         std::filesystem::create_directories(folder);
         disk->fill();
       },
       kSettingsFailed},
      {"a full disk holding a store", 1 << 20,
       [](const std::filesystem::path& folder, ScopedTmpfs* disk) {
         write_old_store(folder);
         disk->fill();
       },
       kSettingsFailed},
  };

  std::string untested;
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder plain;
    std::optional<ScopedTmpfs> disk;
    std::filesystem::path data_home = plain.path();
    if (c.tmpfs_bytes > 0) {
      disk.emplace(c.tmpfs_bytes);
      if (!disk->mounted()) {
        untested += std::string(untested.empty() ? "" : "; ") + c.label + " (" + disk->failure() + ")";
        continue;
      }
      data_home = disk->path();
    }
    const auto app_folder = data_home / kIdentifier;
    c.arrange(app_folder, disk ? &*disk : nullptr);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string before = file_bytes(app_folder / kStoreName);

    ChildProcess app(KORVANE_EXECUTABLE, {},
                     {{"XDG_DATA_HOME", data_home.string()}, {"WEBKIT_INSPECTOR_SERVER", std::nullopt}});
    const auto status = app.wait_for_exit(30s);
    ASSERT_TRUE(status.has_value()) << "the app did not end by itself"
                                    << (app.signalled() ? " (it died from a signal)" : "") << ": "
                                    << app.standard_error();
    EXPECT_EQ(*status, 101);
    const std::string expected = std::string(kSetupFailed) + std::string(c.message) + "\n";
    EXPECT_NE(app.standard_error().find(expected), std::string::npos) << app.standard_error();
    // A file that is not ours, or that we could not write, is left as it was.
    EXPECT_EQ(file_bytes(app_folder / kStoreName), before);
  }
  if (!untested.empty()) GTEST_SKIP() << "not tested: " << untested;
}

// ---------------------------------------------------------------------------
// Store operations on a disk that fills up while the app runs

shell::CommandReply local_error(std::string_view message) {
  return {false, json{{"code", "DESKTOP_LOCAL_ERROR"}, {"message", message}}.dump()};
}

class FaultFullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!disk_.mounted()) GTEST_SKIP() << disk_.failure();
    auto opened = database::open_database(file(), vault_);
    ASSERT_TRUE(opened) << opened.error();
    state_.database = std::move(*opened);
    // Work that is already there when the disk fills: a queued change, a
    // conflict, a cached snapshot.
    enqueue("op-queued");
    enqueue("op-sent");
    enqueue("op-refused");
    ASSERT_TRUE(database::record_conflict(db(), "op-refused", "POS_CLOSED", "The outlet is closed."));
    ASSERT_TRUE(database::save_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "front-desk", json{{"rooms", 12}}));
    // Signed in as the author of that work.
    ASSERT_TRUE(database::save_session_profile(
        db(), {"user-1", "ana@hotel.test", "Ana", "Silva", "prop-1", "Hotel Aurora", "EUR", "Europe/Lisbon",
               {"CASHIER"}, {"pos.create_order"}, "1700000000"}));
  }

  [[nodiscard]] std::filesystem::path file() const { return disk_.path() / "vardeliqo-desktop.sqlite3"; }
  database::Database& db() { return *state_.database; }

  void enqueue(std::string_view id) {
    const json payload{{"outlet", "BAR"}, {"order", {{"clientReference", "DESKTOP-" + std::string(id)}}}};
    const database::NewOutboxOperation operation{id, "prop-1", "user-1", "POS_ORDER", "agg", "POS_ORDER_CREATE",
                                                 payload};
    auto queued = database::enqueue_operation(db(), operation);
    ASSERT_TRUE(queued) << queued.error();
  }

  // Fills the disk. The write-ahead log is emptied first, so that every
  // later write needs blocks the disk no longer has.
  void fill_disk() {
    {
      TestConnection inspector = connect(file());
      exec(inspector.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    ASSERT_GT(disk_.fill(), 0u);
  }

  shell::CommandReply call(std::string command, std::string args = "{}") {
    auto reply = call_and_wait(app::Dispatcher{table_, workers_, state_}, std::move(command), std::move(args));
    EXPECT_TRUE(reply);
    return reply.value_or(shell::CommandReply{});
  }

  // The store as the operations see it, compared before and after.
  std::string outbox_summary() {
    TestConnection inspector = connect(file());
    return query_text(inspector.get(),
                      "SELECT group_concat(operation_id || ':' || status || ':' || attempts || ':' || "
                      "COALESCE(last_error_code, '-'), ' ') FROM (SELECT * FROM sync_outbox ORDER BY operation_id)")
               .value_or("") +
           " | conflicts " + std::to_string(query_int(inspector.get(), "SELECT COUNT(*) FROM sync_conflicts")) +
           " | synced " +
           query_text(inspector.get(), "SELECT COALESCE(last_successful_sync_at, '-') FROM sync_state").value_or("") +
           " | linked " +
           query_text(inspector.get(), "SELECT COALESCE(property_id, '-') FROM desktop_device").value_or("");
  }

  ScopedTmpfs disk_{2 << 20};
  MemoryVault vault_;
  commands::AppState state_;
  const commands::CommandTable table_ = app::desktop_command_table();
  app::WorkerPool workers_{1};
};

struct WriteCase {
  const char* label;
  std::function<std::expected<void, std::string>(database::Database&)> write;
  std::string_view message;
};

TEST_F(FaultFullDisk, EveryWriteFailsWithItsSentenceChangesNothingAndWorksOnceThereIsRoom) {
  database::LocalSessionProfile profile{"user-1", "ana@hotel.test", "Ana", "Silva", "prop-1", "Hotel Aurora",
                                    "EUR", "Europe/Lisbon", {"CASHIER"}, {"pos.create_order"}, "1700000000"};
  const std::vector<WriteCase> writes = {
      {"queue a change",
       [](database::Database& db) {
         const json payload{{"outlet", "BAR"}, {"order", {{"clientReference", "DESKTOP-new"}}}};
         return database::enqueue_operation(
             db, {"op-new", "prop-1", "user-1", "POS_ORDER", "agg", "POS_ORDER_CREATE", payload});
       },
       "The pending operation could not be saved."},
      {"record a conflict",
       [](database::Database& db) { return database::record_conflict(db, "op-queued", "REFUSED", "No."); },
       "The conflict update could not be committed."},
      {"clear a sent change",
       [](database::Database& db) { return database::clear_synchronized_operation(db, "op-sent"); },
       "The synchronized operation could not be cleared."},
      {"stamp a sync", [](database::Database& db) { return database::record_sync_success(db); },
       "The synchronization time could not be saved."},
      {"cache a snapshot",
       [](database::Database& db) {
         return database::save_snapshot(db, "prop-1", "OPERATIONAL_AREA", "inventory", json{{"items", 3}});
       },
       "The local snapshot could not be saved."},
      {"save the profile", [&](database::Database& db) { return database::save_session_profile(db, profile); },
       "The authenticated desktop profile could not be saved."},
      {"link the workstation",
       [](database::Database& db) { return database::link_device_to_property(db, "prop-1"); },
       "This workstation could not be linked to the hotel."},
  };

  const std::string before = outbox_summary();
  fill_disk();
  ASSERT_FALSE(HasFatalFailure());

  for (const WriteCase& w : writes) {
    SCOPED_TRACE(w.label);
    auto written = w.write(db());
    ASSERT_FALSE(written) << "a write succeeded on a full disk";
    EXPECT_EQ(written.error(), w.message);
    // Never left inside a transaction, never poisoned.
    EXPECT_NE(sqlite3_get_autocommit(db().connection.get()), 0);
    EXPECT_FALSE(db().lock.poisoned);
  }
  // The commands that write answer their sentences through the dispatcher.
  EXPECT_EQ(call("retry_desktop_operation", R"({"operationId":"op-refused"})"),
            local_error("The retry could not be committed."));
  EXPECT_EQ(call("discard_desktop_operation", R"({"operationId":"op-refused"})"),
            local_error("The conflict resolution could not be committed."));
  // Reading still works while the disk is full.
  const auto status = call("get_desktop_status");
  ASSERT_TRUE(status.ok) << status.json;
  EXPECT_EQ(parsed(status)["pendingOperations"], 2);
  EXPECT_EQ(parsed(status)["conflicts"], 1);
  EXPECT_TRUE(call("get_desktop_outbox").ok);
  EXPECT_TRUE(database::load_snapshot(db(), "prop-1", "OPERATIONAL_AREA", "front-desk").value());
  EXPECT_EQ(outbox_summary(), before) << "a failed write left something behind";

  // With room again, every write goes through on the same connection.
  disk_.free_filler();
  for (const WriteCase& w : writes) {
    SCOPED_TRACE(w.label);
    auto written = w.write(db());
    EXPECT_TRUE(written) << written.error();
  }
  EXPECT_TRUE(call("retry_desktop_operation", R"({"operationId":"op-refused"})").ok);
  EXPECT_NE(outbox_summary(), before);
  TestConnection inspector = connect(file());
  EXPECT_EQ(query_text(inspector.get(), "PRAGMA integrity_check"), "ok");

  // And the store opens again after a restart, with what was written.
  state_.database.reset();
  auto reopened = database::open_database(file(), vault_);
  ASSERT_TRUE(reopened) << reopened.error();
  auto listed = database::list_outbox(**reopened);
  ASSERT_TRUE(listed) << listed.error();
  std::vector<std::string> ids;
  for (const auto& operation : *listed) ids.push_back(operation.operation_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"op-queued", "op-refused", "op-new"}));  // op-sent was cleared
}

}  // namespace
}  // namespace korvane::testing
