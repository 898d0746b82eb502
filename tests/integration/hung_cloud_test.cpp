// A cloud that hangs every request must not hold up commands that need no
// network: requests blocked on the wire, on the refresh lock and on a sync
// run fill the worker pool's first threads, and a local command still
// answers before any of them.
#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/store_commands.h"
#include "app/sync_commands.h"
#include "app/dispatcher.h"
#include "auth/cloud_call.h"
#include "auth/session_vault.h"
#include "database/session_profile_store.h"
#include "database/device_link.h"
#include "database/open_database.h"
#include "database/outbox_queue.h"
#include "support/api_base.h"
#include "support/child_process.h"
#include "support/command_replies.h"
#include "support/loopback_only.h"
#include "support/memory_vault.h"

namespace korvane::app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Answers nothing until released; counts what reached it.
class HangingServer {
 public:
  HangingServer() {
    const auto hang = [this](const httplib::Request&, httplib::Response& response) {
      std::unique_lock lock(mutex_);
      ++arrived_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
      response.status = 503;
    };
    server_.Get(".*", hang);
    server_.Post(".*", hang);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~HangingServer() {
    release();
    server_.stop();
    thread_.join();
  }
  void release() {
    std::lock_guard guard(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Waits until `n` requests are hanging here (a guard against a broken
  // client, not a speed check).
  bool wait_for_arrivals(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return arrived_ >= n; });
  }
  [[nodiscard]] std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/api/v1"; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool released_ = false;
};

class HungCloud : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::clear_proxy_environment();
    auth::set_cached_access_token(std::nullopt);
    auto vault = std::make_unique<testing::MemoryVault>();
    auto opened = database::open_database(folder_.path() / "vardeliqo-desktop.sqlite3", *vault);
    ASSERT_TRUE(opened) << opened.error();
    state_.database = std::move(*opened);
    state_.vault = std::move(vault);
    testing::serve_as_workstation_cloud(cloud_.base_url());
    // A session to refresh: no access token in memory, so the first request
    // refreshes, under the single-flight lock, against the hanging cloud.
    const std::string device_id = database::read_device_id(*state_.database).value();
    ASSERT_TRUE(auth::store_session_secret(*state_.vault, device_id, auth::SessionTokens("access", "refresh")));
    ASSERT_TRUE(database::save_session_profile(
        *state_.database, {"user-1", "ana@hotel.test", "Ana", "Silva", "prop-1", "Hotel Aurora", "EUR",
                           "Europe/Lisbon", {"CASHIER"}, {"pos.create_order"}, "1700000000"}));
    // A row for the sync runs to send.
    const json payload = {{"outlet", "BAR"}, {"order", {{"clientReference", "DESKTOP-1"}}}};
    ASSERT_TRUE(database::enqueue_operation(
        *state_.database, {"op-1", "prop-1", "user-1", "POS_ORDER", "DESKTOP-1", "POS_ORDER_CREATE", payload}));

    // Only the store's and the replay's areas: the stand-ins below take
    // names whose real bodies (which would go to the cloud) belong to others.
    register_store_commands(table_);
    register_sync_commands(table_);
    // A feature command as the areas write them: cloud data for the session.
    ASSERT_TRUE(commands::register_command(table_, "load_communication_staff", [](const commands::CommandInput& input) -> commands::CommandResult {
      auto api = auth::read_api_base(input.arguments.text("apiBaseUrl"));
      if (!api) return std::unexpected(commands::CommandError(api.error()));
      return commands::carried_reply(auth::cloud_get({*input.database, *input.state.vault, *api}, "communications/staff"));
    }));
    // A local command as the areas write them: queue the change, answer QUEUED.
    ASSERT_TRUE(commands::register_command(table_, "submit_operational_mutation", [](const commands::CommandInput& input) -> commands::CommandResult {
      const json& mutation = input.arguments.value("mutation");
      const std::string kind = mutation.at("kind").get<std::string>();
      const std::string aggregate = mutation.at("aggregateId").get<std::string>();
      auto queued = database::enqueue_operation(
          *input.database, {"op-local", "prop-1", "user-1", kind, aggregate, kind, mutation.at("payload")});
      if (!queued) return std::unexpected(commands::CommandError(auth::local_error(queued.error())));
      return ordered_json{{"status", "QUEUED"}};
    }));
  }

  void TearDown() override {
    auth::set_cached_access_token(std::nullopt);
    cloud::reset_workstation_clouds_for_testing();
  }

  void serve(std::string command, const ordered_json& args, testing::ReplyRecorder& recorder) {
    serve_command(Dispatcher{table_, workers_, state_}, std::move(command), args.dump(), recorder.sink());
  }

  testing::TempFolder folder_;
  commands::CommandTable table_;
  commands::AppState state_;
  HangingServer cloud_;
  WorkerPool workers_{2};  // last: joined before the rest goes
};

TEST_F(HungCloud, LocalCommandsAnswerWhileEveryCloudRequestHangs) {
  const ordered_json api{{"apiBaseUrl", cloud_.base_url()}};
  testing::ReplyRecorder hung;
  // The first sync run refreshes on the wire, holding the sync and refresh
  // locks; the other runs wait for the sync run, the feature calls for the
  // refresh. Together they are more than the pool's first threads.
  serve("sync_desktop_outbox", api, hung);
  ASSERT_TRUE(cloud_.wait_for_arrivals(1));
  for (int i = 0; i < 3; ++i) serve("sync_desktop_outbox", api, hung);
  for (int i = 0; i < 3; ++i) serve("load_communication_staff", api, hung);

  // Local commands (the outbox listing, a queued change) answer while
  // nothing that needs the cloud has.
  const auto outbox = testing::call_and_wait(Dispatcher{table_, workers_, state_}, "get_desktop_outbox", "{}");
  ASSERT_TRUE(outbox);
  EXPECT_TRUE(outbox->ok) << outbox->json;
  testing::ReplyRecorder local;
  serve("submit_operational_mutation",
        ordered_json{{"apiBaseUrl", cloud_.base_url()},
                     {"mutation", {{"kind", "ASSET_CHECK_OUT"}, {"aggregateId", "asset-1"}, {"payload", {{"qrCode", "A-1"}}}}}},
        local);
  ASSERT_TRUE(local.wait_for(1));
  EXPECT_EQ(hung.count(), 0u) << "a local command waited for the cloud";
  EXPECT_EQ(local.replies().front(), (shell::CommandReply{true, R"({"status":"QUEUED"})"}));

  cloud_.release();
  EXPECT_TRUE(hung.wait_for(7));
}

}  // namespace
}  // namespace korvane::app
