// A sync run leaves its outcome in the store file itself, not only in the
// write-ahead log beside it: a crash, or a backup that copies the store file
// alone, then loses at most the work done since the last run.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/desktop_commands.h"
#include "app/dispatcher.h"
#include "database/outbox_queue.h"
#include "session_fixture.h"
#include "support/command_replies.h"
#include "support/legacy_store_fixture.h"

namespace korvane::app {
namespace {

using nlohmann::json;

// The outer object holds the order and its outlet. Fields without a value are sent as null and not
// left out, and json::array keeps items a list although it has one entry.
json bar_order(std::string_view reference) {
  return {{"order",
           {{"action", "SEND"},
            {"clientReference", reference},
            {"covers", 2},
            {"customerName", nullptr},
            {"items", json::array({{{"menuItemId", "item-7"}, {"notes", nullptr}, {"quantity", 1}}})},
            {"notes", nullptr},
            {"orderType", "TAKEAWAY"},
            {"stayId", nullptr},
            {"tableId", nullptr}}},
          {"outlet", "BAR"}};
}

// Signs in against a fake cloud with a real store file. The cached token and the list of
// workstation clouds outlive a single test, so they are reset at both ends.
class SyncCheckpoint : public ::testing::Test {
 protected:
  void SetUp() override {
    // A proxy set in the environment could carry the requests away from the local fake cloud.
    testing::clear_proxy_environment();
    auth::set_cached_access_token(std::nullopt);
    ASSERT_TRUE(cloud_.start());
    // Reset before adding: the other way round, it would drop the address registered on the next
    // line.
    cloud::reset_workstation_clouds_for_testing();
    testing::serve_as_workstation_cloud(cloud_.base_url());
    state_.vault = std::make_unique<testing::ServiceVault>();
    auto opened = database::open_database(file(), *state_.vault);
    ASSERT_TRUE(opened) << opened.error();
    state_.database = std::move(*opened);
    auto session = auth::login_desktop(*state_.database, *state_.vault, cloud_.base_url(),
                                       testing::kManagerEmail, testing::kManagerPassword, true);
    ASSERT_TRUE(session) << session.error().code << " " << session.error().message;
  }
  void TearDown() override {
    auth::set_cached_access_token(std::nullopt);
    cloud::reset_workstation_clouds_for_testing();
    cloud_.stop();
  }

  [[nodiscard]] std::filesystem::path file() const { return folder_.path() / "vardeliqo-desktop.sqlite3"; }

  // The store as a copy of its file alone shows it, without the log.
  testing::TestConnection store_file_alone() {
    // SQLite looks for a log named after the database file and beside it. A copy under another
    // name in another folder has none, so only the main file can answer.
    const auto copy = elsewhere_.path() / "copy.sqlite3";
    // copy_file fails when the target exists. Removing a file that is not there is no error, so
    // the first call works too.
    std::filesystem::remove(copy);
    std::filesystem::copy_file(file(), copy);
    return testing::connect(copy);
  }

  testing::TempFolder folder_;
  testing::TempFolder elsewhere_;
  testing::FakeCloud cloud_;
  commands::AppState state_;
  const commands::CommandTable table_ = desktop_command_table();
  // Declared last and therefore destroyed first, before the table and the state that its work
  // uses.
  WorkerPool workers_{2};
};

TEST_F(SyncCheckpoint, TheRunsOutcomeIsInTheStoreFileAlone) {
  for (const char* id : {"op-sent-1", "op-sent-2"}) {
    const database::NewOutboxOperation operation{
        id, testing::kSamplePropertyId, testing::kManagerId, "POS_ORDER", id, "POS_ORDER_CREATE",
        bar_order(std::string("DESKTOP-") + id)};
    auto queued = database::enqueue_operation(*state_.database, operation);
    ASSERT_TRUE(queued) << queued.error();
  }

  const auto reply = testing::call_and_wait(Dispatcher{table_, workers_, state_}, "sync_desktop_outbox",
                                            json{{"apiBaseUrl", cloud_.base_url()}}.dump());
  ASSERT_TRUE(reply);
  ASSERT_EQ(*reply, (shell::CommandReply{true, "[]"})) << "both orders were sent";

  // Copied while the store is still open. SQLite moves the log into the file when the last
  // connection closes, so closing first would hide a run that had not done it.
  auto copy = store_file_alone();
  // A copy that had never seen the two orders would also count 0, so it is the stamp checked next
  // that shows the run's outcome reached the file.
  EXPECT_EQ(testing::query_int(copy.get(), "SELECT COUNT(*) FROM sync_outbox"), 0);
  EXPECT_TRUE(testing::query_text(copy.get(), "SELECT last_successful_sync_at FROM sync_state WHERE id = 1"))
      << "the run's stamp is only in the log";
}

}  // namespace
}  // namespace korvane::app
