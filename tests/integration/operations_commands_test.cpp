// The four hotel-operations commands as the page calls them, through the
// executable's command table: the reply forms and key orders.
#include <nlohmann/json.hpp>

#include "app/desktop_commands.h"
#include "app/dispatcher.h"
#include "auth/cloud_call.h"
#include "auth/login_desktop.h"
#include "database/open_database.h"
#include "database/session_profile_store.h"
#include "session_fixture.h"
#include "support/command_replies.h"
#include "support/loopback_only.h"

namespace korvane::app {
namespace {

using nlohmann::json;

// ordered_json keeps members in the order of the reply text. A plain json object sorts its keys
// and would hide a wrong order.
std::vector<std::string> keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> found;
  for (const auto& [key, value] : object.items()) found.push_back(key);
  return found;
}

// Commands run through the full desktop table against a scripted cloud, with a signed-in manager
// whose local permissions a test can take away.
class OperationsCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::clear_proxy_environment();
    auth::set_cached_access_token(std::nullopt);
    ASSERT_TRUE(cloud_.start());
    state_.vault = std::make_unique<testing::ServiceVault>();
    auto opened = database::open_database(folder_.path() / "vardeliqo-desktop.sqlite3", *state_.vault);
    ASSERT_TRUE(opened) << opened.error();
    state_.database = std::move(*opened);
    testing::serve_as_workstation_cloud(cloud_.base_url());
    // Signing in needs the running cloud, the open store and the vault, so it comes last. It
    // leaves the stored profile that drop_permission edits.
    auto session = auth::login_desktop(*state_.database, *state_.vault, cloud_.base_url(), testing::kManagerEmail,
                                       testing::kManagerPassword, true);
    ASSERT_TRUE(session) << session.error().code;
  }
  // The cached token and the workstation's cloud address live outside the fixture and would
  // otherwise carry over into the next test.
  void TearDown() override {
    auth::set_cached_access_token(std::nullopt);
    cloud::reset_workstation_clouds_for_testing();
    cloud_.stop();
  }

  void answer(std::string method, std::string_view relative, int status, const json& body) {
    // A count of -1 keeps the answer in place for every request to the route, not just the next
    // one.
    cloud_.script(std::move(method), testing::api_path(relative),
                  testing::ScriptedAnswer{testing::ScriptedAnswer::Kind::Reply, status, body.dump()}, -1);
  }

  // The local profile no longer holds `permission`.
  void drop_permission(std::string_view permission) {
    auto stored = database::load_session_profile(*state_.database).value();
    ASSERT_TRUE(stored);
    // Taking out a permission that the profile does not hold changes nothing.
    std::erase(stored->permissions, std::string(permission));
    ASSERT_TRUE(database::save_session_profile(*state_.database, *stored));
  }

  // Adds the cloud address to the arguments, runs the command and waits for its reply. Calls must
  // be made one after another, because a reply is found by its position: with one reply already
  // recorded, `before` is 1, the wait is for 2 and the result is replies[1].
  shell::CommandReply call(std::string command, json args) {
    args["apiBaseUrl"] = cloud_.base_url();
    const std::size_t before = recorder_.count();
    CommandCall call{std::move(command), commands::CallPayload(args.dump())};
    shell::ReplySink sink = recorder_.sink();
    EXPECT_TRUE(invoke_handler(Dispatcher{table_, workers_, state_}, call, sink));
    EXPECT_TRUE(recorder_.wait_for(before + 1));
    const auto replies = recorder_.replies();
    // If no reply came in time, a default one is returned instead of reading past the end of the
    // list.
    return replies.size() > before ? replies[before] : shell::CommandReply{};
  }

  testing::ReplyRecorder recorder_;
  testing::TempFolder folder_;
  testing::FakeCloud cloud_;
  commands::AppState state_;
  const commands::CommandTable table_ = desktop_command_table();
  // Declared last and so destroyed first: the workers are joined while the store, vault and
  // recorder they use still exist.
  WorkerPool workers_{2};
};

TEST_F(OperationsCommands, RepliesKeepTheirDeclaredKeyOrder) {
  answer("GET", "stays/front-desk-bootstrap", 200, {{"stays", json::array()}, {"rooms", json::array()}});
  const auto snapshot = call("load_operational_snapshot", {{"area", "FRONT_DESK"}});
  ASSERT_TRUE(snapshot.ok) << snapshot.json;
  const auto envelope = testing::parsed(snapshot);
  EXPECT_EQ(keys(envelope), (std::vector<std::string>{"data", "source", "cachedAt"}));
  EXPECT_EQ(envelope["source"], "CLOUD");
  // The cloud's data has its keys in sorted order, while the envelope around it keeps its declared
  // order.
  EXPECT_EQ(envelope["data"].dump(), R"({"rooms":[],"stays":[]})");

  answer("POST", "reservations/desktop", 409, {{"code", "MAINTENANCE"}, {"message", "Back soon."}});
  const auto mutation =
      call("submit_operational_mutation",
           {{"mutation", {{"kind", "RESERVATION_CREATE"}, {"aggregateId", "r-1"}, {"payload", json::object()}}}});
  // The cloud's 409 is not a failed command. The reply is ok, and the refusal travels inside it as
  // state CONFLICT with the cloud's own message and null data.
  ASSERT_TRUE(mutation.ok) << mutation.json;
  const auto result = testing::parsed(mutation);
  EXPECT_EQ(keys(result), (std::vector<std::string>{"operationId", "state", "data", "message"}));
  EXPECT_EQ(result["state"], "CONFLICT");
  EXPECT_TRUE(result["data"].is_null());
  EXPECT_EQ(result["message"], "Back soon.");

  // Without this permission the detail answers an empty approver list, so no answer for approvers
  // needs to be scripted.
  drop_permission("finance.owner_house.manage");
  answer("GET", "stays/stay-1/checkout-summary", 200, {{"balance", 0}});
  answer("GET", "stays/payment-methods", 200, json::array());
  const auto detail = call("load_front_desk_detail", {{"stayId", "stay-1"}});
  ASSERT_TRUE(detail.ok) << detail.json;
  // Comparing the whole text pins the order of the three members as well as their values.
  EXPECT_EQ(detail.json, R"({"summary":{"balance":0},"paymentMethods":[],"ownerHouseApprovers":[]})");
}

TEST_F(OperationsCommands, ActionAnswersTheCloudReplyOrTheError) {
  answer("POST", "stays/check-in", 201, {{"stay", {{"id", "stay-7"}, {"status", "IN_HOUSE"}}}, {"amount", 2.0}});
  const auto checked_in =
      call("submit_front_desk_action", {{"action",
                                         {{"kind", "CHECK_IN"},
                                          {"resourceId", "res-1"},
                                          {"payload", {{"reservationId", "res-1"}, {"roomId", "room-101"}}}}}});
  ASSERT_TRUE(checked_in.ok) << checked_in.json;
  // The amount must come back as 2.0 and not as 2, so the number keeps its form on the way
  // through.
  EXPECT_EQ(checked_in.json, R"({"amount":2.0,"stay":{"id":"stay-7","status":"IN_HOUSE"}})");

  // No answer is scripted for a room transfer: the refusal comes from the permissions in the local
  // profile.
  drop_permission("reservations.update");
  const auto denied =
      call("submit_front_desk_action",
           {{"action", {{"kind", "TRANSFER_ROOM"}, {"resourceId", "stay-7"}, {"payload", json::object()}}}});
  EXPECT_FALSE(denied.ok);
  EXPECT_EQ(denied.json,
            R"({"code":"DESKTOP_PERMISSION_DENIED","message":"This account cannot perform that front desk action."})");

  // Kinds are matched exactly, so lower-case `check_in` is unknown although CHECK_IN worked above.
  // Only the part of the message that names the variant is checked.
  const auto undecodable = call("submit_front_desk_action",
                                {{"action", {{"kind", "check_in"}, {"resourceId", "r"}, {"payload", json::object()}}}});
  EXPECT_FALSE(undecodable.ok);
  EXPECT_NE(undecodable.json.find("unknown variant `check_in`"), std::string::npos) << undecodable.json;
}

}  // namespace
}  // namespace korvane::app
