/*
 * Turns each test step into a command sent as JSON text and hands back the reply for comparison.
 * SetUp signs in, moves the store and the key vault into the shared application state, grants the
 * permissions and clears the request log, in that order. call() waits for the reply, while start()
 * leaves the waiting to the test. The commands of one test share the same state, so a profile
 * changed through store() applies to the next call. The remaining helpers build orders, run the
 * outbox sync and look at what is left in the store and at the cloud.
 */
#pragma once
// A signed-in workstation calling the point-of-sale commands as the page
// does: through the executable's command table and worker pool, against the
// fake cloud over loopback.
#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/dispatcher.h"
#include "app/desktop_commands.h"
#include "app/worker_pool.h"
#include "common/uuid.h"
#include "database/conflict_store.h"
#include "database/outbox_queue.h"
#include "database/session_profile_store.h"
#include "session_fixture.h"
#include "support/api_base.h"
#include "support/command_replies.h"
#include "support/fake_cloud/hotel_model.h"
#include "support/fake_cloud/hotel_seed.h"
#include "support/fake_cloud/replay_routes.h"
#include "support/legacy_store_fixture.h"
#include "sync/outbox_sync.h"

namespace korvane::testing {

// The full set that SetUp grants. Tests take a right away by granting a shorter list, since
// grant() replaces the list and does not add to it.
inline const std::vector<std::string> kAllPosPermissions = {"pos.view", "pos.create_order", "pos.complete_order",
                                                            "pos.void_order", "pos.prepare_order"};

class PosTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // A failed assertion or a skip in the base SetUp only returns from that function. Without this
    // check, sign-in and the moves below would run on a fixture that was not set up.
    if (IsSkipped() || HasFatalFailure()) return;
    sign_in();
    // The dispatcher owns the handles, as after start-up.
    state_.database = std::move(db_);
    // db_ and vault_ are empty shells from here on; tests reach the handles through store() and
    // keys(). grant() has to come after the moves because it uses store().
    state_.vault = std::move(vault_);
    grant(kAllPosPermissions);
    // Drops the sign-in traffic, so that tests can count requests from zero.
    cloud_.clear_log();
  }

  database::Database& store() { return *state_.database; }
  platform::CredentialVault& keys() { return *state_.vault; }

  // The local profile's permissions: the checks read them, not the cloud.
  void grant(const std::vector<std::string>& permissions) {
    // Loads the saved profile, swaps its permissions and saves it again, leaving the property and
    // the other fields alone. A profile must exist, so this fails after sign_out_locally().
    auto loaded = database::load_session_profile(store());
    ASSERT_TRUE(loaded && *loaded);
    database::LocalSessionProfile profile = **loaded;
    profile.permissions = permissions;
    ASSERT_TRUE(database::save_session_profile(store(), profile));
  }

  void sign_out_locally() { ASSERT_TRUE(database::clear_session_profile(store())); }

  shell::CommandReply call(std::string command, const nlohmann::ordered_json& args) {
    ReplyRecorder recorder;
    // The arguments are turned into text, so the command parses them as it would parse the page's.
    serve_command(app::Dispatcher{table_, workers_, state_}, std::move(command), args.dump(), recorder.sink());
    EXPECT_TRUE(recorder.wait_for(1));
    const auto replies = recorder.replies();
    // When no reply came in time, the failed expectation above marks the test and a default reply
    // is returned, so that front() is not called on an empty list.
    return replies.empty() ? shell::CommandReply{} : replies.front();
  }

  // Starts a command without waiting for its answer.
  void start(std::string command, const nlohmann::ordered_json& args, ReplyRecorder& recorder) {
    serve_command(app::Dispatcher{table_, workers_, state_}, std::move(command), args.dump(), recorder.sink());
  }

  static shell::CommandReply error_reply(std::string_view code, std::string_view message) {
    // Replies are compared as text, so the key order matters: ordered_json keeps code before
    // message.
    return shell::CommandReply{false, nlohmann::ordered_json{{"code", code}, {"message", message}}.dump()};
  }

  // A fresh reference on every call, so counting orders by reference finds only those of one
  // submission.
  static std::string new_reference() { return "DESKTOP-" + common::new_uuid_v4().value(); }

  // An order as the POS screen builds it.
  static nlohmann::ordered_json order(const std::string& reference) {
    return {{"clientReference", reference},
            {"orderType", "DINE_IN"},
            {"tableId", "B1"},
            {"covers", 2},
            {"action", "SEND"},
            {"items", nlohmann::ordered_json::array({{{"menuItemId", "espresso"}, {"quantity", 2}},
                                                     {{"menuItemId", "item-13"}, {"quantity", 0.5}}})}};
  }

  nlohmann::ordered_json submit_args(const nlohmann::ordered_json& order_value, std::string_view outlet = "BAR",
                                     std::string url = {}) {
    return {{"apiBaseUrl", url.empty() ? base_url() : url}, {"outlet", outlet}, {"order", order_value}};
  }

  std::vector<database::OutboxOperation> outbox() {
    auto listed = database::list_outbox(store());
    // A failed read also returns an empty list; this expectation keeps a check for an empty outbox
    // from passing because of it.
    EXPECT_TRUE(listed) << (listed ? "" : listed.error());
    return listed ? *listed : std::vector<database::OutboxOperation>{};
  }

  long long conflicts() {
    TestConnection db = connect(folder_.path() / "vardeliqo-desktop.sqlite3");
    return query_int(db.get(), "SELECT COUNT(*) FROM sync_conflicts");
  }

  void run_sync(std::string url = {}) {
    auto run = sync::sync_desktop_outbox(store(), keys(), api_base(url.empty() ? base_url() : url));
    ASSERT_TRUE(run) << run.error().code << " " << run.error().message;
  }

  // How many orders the cloud's hotel holds under `reference`.
  std::size_t orders_at_cloud(const std::string& reference) {
    std::size_t count = 0;
    cloud_.with_hotel([&](HotelModel& hotel) {
      // Counts instead of stopping at the first match, so an order delivered twice gives 2.
      for (const PosOrder& held : hotel.orders) count += held.client_reference == reference ? 1 : 0;
    });
    return count;
  }

  const commands::CommandTable table_ = app::desktop_command_table();
  commands::AppState state_;
  // Members are destroyed in reverse order, so the pool goes before the state and the table that
  // its tasks use. Keep it last.
  app::WorkerPool workers_{4};
};

}  // namespace korvane::testing
