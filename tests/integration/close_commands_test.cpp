// The end of the process once the window has closed, on a real store file: a
// command still running is given its time and its work lands in the store
// file itself; one still running past the deadline is abandoned, and the
// closed store refuses it without a crash; a call that arrives afterwards,
// or was still waiting for a worker, is answered that the app is closing.
#include "app/close_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/dispatcher.h"
#include "database/open_database.h"
#include "database/outbox_queue.h"
#include "support/child_process.h"
#include "support/command_replies.h"
#include "support/legacy_store_fixture.h"
#include "support/memory_vault.h"

namespace korvane::app {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;

constexpr std::string_view kApiArgs = R"({"apiBaseUrl":"https://c.test/api/v1"})";
constexpr std::string_view kClosing = "Korvane ERP Desktop is closing: the command was not run.";

shell::CommandReply local_error(std::string_view message) {
  return {false, json{{"code", "DESKTOP_LOCAL_ERROR"}, {"message", message}}.dump()};
}

// Waits, within the hang guard, until `condition` holds.
template <typename Condition>
bool becomes_true(Condition condition) {
  return testing::eventually(condition, 60s);
}

class CloseCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = database::open_database(file(), vault_);
    ASSERT_TRUE(opened) << opened.error();
    state_.database = std::move(*opened);
  }

  [[nodiscard]] std::filesystem::path file() const { return folder_.path() / "vardeliqo-desktop.sqlite3"; }
  [[nodiscard]] std::filesystem::path wal() const { return folder_.path() / "vardeliqo-desktop.sqlite3-wal"; }

  void add(std::string_view name, commands::CommandBody body) { ASSERT_TRUE(commands::register_command(table_, name, std::move(body))); }

  std::shared_ptr<testing::ReplyRecorder> invoke(WorkerPool& workers, std::string name,
                                                 std::string_view args = kApiArgs) {
    auto recorder = std::make_shared<testing::ReplyRecorder>();
    shell::ReplySink sink = [recorder](shell::CommandReply reply) { recorder->sink()(std::move(reply)); };
    CommandCall call{std::move(name), commands::CallPayload(std::string(args))};
    EXPECT_TRUE(invoke_handler(Dispatcher{table_, workers, state_}, call, sink));
    return recorder;
  }

  // Queues one change the way a command body does.
  static commands::CommandResult queue_change(const commands::CommandInput& input, std::string_view id) {
    const database::NewOutboxOperation operation{
        id, "prop-1", "user-1", "POS_ORDER", "agg", "POS_ORDER_CREATE", json{{"outlet", "BAR"}}};
    if (auto queued = database::enqueue_operation(*input.database, operation); !queued) {
      return std::unexpected(auth::local_error(queued.error()));
    }
    return ordered_json(std::string(id));
  }

  // The outbox rows the store file holds, read from a copy of the file alone.
  long long rows_in_store_file_alone() {
    testing::TempFolder elsewhere;
    const auto copy = elsewhere.path() / "copy.sqlite3";
    std::filesystem::copy_file(file(), copy);
    auto db = testing::connect(copy);
    return testing::query_int(db.get(), "SELECT COUNT(*) FROM sync_outbox");
  }

  testing::TempFolder folder_;
  testing::MemoryVault vault_;
  commands::CommandTable table_;
  commands::AppState state_;
};

TEST_F(CloseCommands, ACommandRunningAtCloseFinishesAndItsWorkIsInTheStoreFileAlone) {
  WorkerPool workers(2);
  std::atomic<bool> started{false};
  // The window closes while this command runs; it finishes its write only then.
  add("load_communication_staff", [&](const commands::CommandInput& input) -> commands::CommandResult {
    started.store(true);
    if (!becomes_true([&] { return workers.closing(); })) return ordered_json("the window never closed");
    return queue_change(input, "op-finished-at-close");
  });
  auto running = invoke(workers, "load_communication_staff");
  ASSERT_TRUE(becomes_true([&] { return started.load(); }));

  const CloseOutcome outcome =
      close_commands(Dispatcher{table_, workers, state_}, std::chrono::steady_clock::now() + 60s);
  EXPECT_TRUE(outcome.commands_ended);
  EXPECT_TRUE(outcome.store_closed);
  ASSERT_TRUE(running->wait_for(1));
  EXPECT_EQ(running->replies(), (std::vector<shell::CommandReply>{{true, R"("op-finished-at-close")"}}));

  EXPECT_FALSE(std::filesystem::exists(wal())) << "the log was not folded into the store file";
  EXPECT_EQ(rows_in_store_file_alone(), 1);

  // Calls after the close, of either mode, are answered and run nothing.
  EXPECT_EQ(testing::call_and_wait(Dispatcher{table_, workers, state_}, "load_communication_staff",
                                   std::string(kApiArgs)),
            local_error(kClosing));
  add("get_desktop_status", [](const commands::CommandInput&) -> commands::CommandResult { return ordered_json("ran"); });
  EXPECT_EQ(testing::call_sync(Dispatcher{table_, workers, state_}, "get_desktop_status", "{}"),
            testing::rejected_with_text(kClosing));
}

TEST_F(CloseCommands, ACommandPastTheDeadlineIsAbandonedAndTheClosedStoreRefusesIt) {
  WorkerPool workers(1, 1);  // one worker: a second call waits in the queue
  testing::Gate cloud_answers;
  std::atomic<bool> started{false};
  add("load_communication_staff", [&](const commands::CommandInput& input) -> commands::CommandResult {
    started.store(true);
    (void)cloud_answers.pass();  // a cloud call that outlives the close
    return queue_change(input, "op-after-close");
  });
  std::atomic<int> waiting_runs{0};
  add("load_communication_conversations", [&](const commands::CommandInput&) -> commands::CommandResult {
    waiting_runs.fetch_add(1);
    return ordered_json::array();
  });
  auto abandoned = invoke(workers, "load_communication_staff");
  ASSERT_TRUE(becomes_true([&] { return started.load(); }));
  auto waiting = invoke(workers, "load_communication_conversations");

  const CloseOutcome outcome =
      close_commands(Dispatcher{table_, workers, state_}, std::chrono::steady_clock::now() + 200ms);
  EXPECT_FALSE(outcome.commands_ended);
  EXPECT_TRUE(outcome.store_closed);
  EXPECT_FALSE(std::filesystem::exists(wal()));
  EXPECT_EQ(abandoned->count(), 0u);

  // The abandoned command carries on and reaches the closed store.
  cloud_answers.open();
  ASSERT_TRUE(abandoned->wait_for(1));
  EXPECT_EQ(abandoned->replies().front(),
            local_error("The embedded desktop database is temporarily unavailable."));
  // The call that was still waiting for the worker did not start its work.
  ASSERT_TRUE(waiting->wait_for(1));
  EXPECT_EQ(waiting->replies().front(), local_error(kClosing));
  EXPECT_EQ(waiting_runs.load(), 0);
  EXPECT_EQ(rows_in_store_file_alone(), 0);
  EXPECT_FALSE(std::filesystem::exists(wal()));
}

}  // namespace
}  // namespace korvane::app
