// The four session commands as the page calls them: through the executable's
// own command table and worker pool, against the fake cloud.
#include <tuple>

#include "app/dispatcher.h"
#include "app/desktop_commands.h"
#include "session_fixture.h"
#include "support/command_replies.h"

namespace korvane::app {
namespace {

using nlohmann::ordered_json;

class SessionCommands : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The dispatcher owns the handles, as after start-up.
    state_.database = std::move(db_);
    state_.vault = std::move(vault_);
  }

  shell::CommandReply call(std::string command, const ordered_json& args) {
    testing::ReplyRecorder recorder;
    serve_command(Dispatcher{table_, workers_, state_}, std::move(command), args.dump(), recorder.sink());
    EXPECT_TRUE(recorder.wait_for(1));
    const auto replies = recorder.replies();
    return replies.empty() ? shell::CommandReply{} : replies.front();
  }

  ordered_json login_args(std::string password) {
    return {{"apiBaseUrl", base_url()},
            {"email", testing::kCashierEmail},
            {"password", std::move(password)},
            {"rememberDevice", true}};
  }

  const commands::CommandTable table_ = desktop_command_table();
  commands::AppState state_;
  WorkerPool workers_{2};
};

TEST_F(SessionCommands, SignInRestoreUnlockAndSignOutFromThePage) {
  // The manager approves the workstation first.
  const auto approval = call("login_desktop", ordered_json{{"apiBaseUrl", base_url()},
                                                           {"email", testing::kManagerEmail},
                                                           {"password", testing::kManagerPassword},
                                                           {"rememberDevice", false}});
  ASSERT_TRUE(approval.ok) << approval.json;

  const auto signed_in = call("login_desktop", login_args(testing::kCashierPassword));
  ASSERT_TRUE(signed_in.ok) << signed_in.json;
  const ordered_json session = testing::parsed(signed_in);
  std::vector<std::string> keys;
  for (const auto& [key, value] : session.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"user", "property", "roles", "permissions", "connection"}));
  EXPECT_EQ(session["user"].dump(),
            R"({"id":"2f3a4b5c-6d7e-4f8a-8b9c-3d4e5f6a7b82","email":"cashier@harbourview.test","firstName":"Ana","lastName":"Pereira"})");
  EXPECT_EQ(session["roles"], (ordered_json{"CASHIER"}));
  EXPECT_EQ(session["connection"], "ONLINE");
  // The password never comes back to the page.
  EXPECT_EQ(signed_in.json.find(testing::kCashierPassword), std::string::npos);

  restart();
  const auto restored = call("restore_desktop_session", ordered_json{{"apiBaseUrl", base_url()}});
  ASSERT_TRUE(restored.ok) << restored.json;
  EXPECT_EQ(testing::parsed(restored)["user"], session["user"]);

  const auto denied = call("unlock_desktop", ordered_json{{"password", "not the password"}});
  EXPECT_EQ(denied, (shell::CommandReply{
                        false, R"({"code":"DESKTOP_UNLOCK_DENIED","message":"That password does not unlock this workstation."})"}));
  const auto unlocked = call("unlock_desktop", ordered_json{{"password", testing::kCashierPassword}});
  ASSERT_TRUE(unlocked.ok) << unlocked.json;
  EXPECT_EQ(testing::parsed(unlocked)["connection"], "OFFLINE");

  EXPECT_EQ(call("logout_desktop", ordered_json{{"apiBaseUrl", base_url()}}), (shell::CommandReply{true, "null"}));
  EXPECT_EQ(call("restore_desktop_session", ordered_json{{"apiBaseUrl", base_url()}}),
            (shell::CommandReply{true, "null"}));
}

TEST_F(SessionCommands, FailuresReachThePageAsCodeAndMessage) {
  EXPECT_EQ(call("login_desktop", login_args("short")),
            (shell::CommandReply{false,
                                 R"({"code":"DESKTOP_LOGIN_INVALID","message":"Enter a valid work email and password."})"}));
  EXPECT_EQ(call("unlock_desktop", ordered_json{{"password", ""}}),
            (shell::CommandReply{
                false,
                R"({"code":"DESKTOP_UNLOCK_INVALID","message":"Enter your account password to unlock this workstation."})"}));
  // Sign-in checks the address once the device and its client are ready; a
  // restore with no session to restore answers null whatever the address.
  for (const auto& [address, code, message] :
       {std::tuple{"http://hotel.example/api/v1", "DESKTOP_API_INSECURE", "The cloud connection must use HTTPS."},
        std::tuple{"not a url", "DESKTOP_API_INVALID", "The desktop cloud address is invalid."}}) {
    auto args = login_args("manager-password");
    args["apiBaseUrl"] = address;
    EXPECT_EQ(call("login_desktop", args),
              (shell::CommandReply{false, ordered_json{{"code", code}, {"message", message}}.dump()}));
    EXPECT_EQ(call("restore_desktop_session", ordered_json{{"apiBaseUrl", address}}),
              (shell::CommandReply{true, "null"}));
  }
  EXPECT_TRUE(cloud_.requests().empty());
  const auto insecure = call("logout_desktop", ordered_json{{"apiBaseUrl", "http://hotel.example/api/v1"}});
  EXPECT_TRUE(insecure.ok) << "sign-out goes on without the cloud: " << insecure.json;
}

// The page may name any address; the password and the session's tokens go to
// this workstation's cloud only.
class WorkstationCloudCommands : public SessionCommands {
 protected:
  std::optional<std::string> stored_entry() {
    auto entry = state_.vault->open_entry(auth::kSessionVaultService, device_id_);
    if (!entry) return std::nullopt;
    auto secret = state_.vault->read_secret(*entry);
    return secret ? *secret : std::nullopt;
  }
  std::optional<database::LocalSessionProfile> stored_profile() {
    return database::load_session_profile(*state_.database).value();
  }
};

TEST_F(WorkstationCloudCommands, AnotherCloudGetsNothingAndTheSessionStaysAsItWas) {
  ASSERT_TRUE(call("login_desktop", ordered_json{{"apiBaseUrl", base_url()},
                                                 {"email", testing::kManagerEmail},
                                                 {"password", testing::kManagerPassword},
                                                 {"rememberDevice", true}})
                  .ok);
  const auto entry = stored_entry();
  const auto profile = stored_profile();
  const auto access = auth::cached_access_token();
  ASSERT_TRUE(entry && profile && access);
  testing::FakeCloud elsewhere;
  ASSERT_TRUE(elsewhere.start());
  cloud_.clear_log();

  const std::string port = std::to_string(cloud_.port());
  const std::string other_port = std::to_string(elsewhere.port());
  const std::pair<std::string, const char*> others[] = {
      {"http://localhost:" + port + "/api/v1", "another host"},
      {"http://[::1]:" + port + "/api/v1", "another host"},
      {elsewhere.base_url(), "another port"},
      {"http://127.0.0.1:" + port + "/api/v2", "another path"},
      {"http://127.0.0.1:" + port + "/api/v1/auth", "another path"},
      {"http://127.0.0.1:" + port, "another path"},
      {"https://127.0.0.1:" + port + "/api/v1", "another scheme"},
      {"http://manager:secret@127.0.0.1:" + port + "/api/v1", "user information"},
      {"http://127.0.0.1:" + port + "@127.0.0.1:" + other_port + "/api/v1", "the cloud as user information"},
  };
  const shell::CommandReply invalid{false, R"({"code":"DESKTOP_API_INVALID","message":"The desktop cloud address is invalid."})"};
  for (const auto& [address, what] : others) {
    SCOPED_TRACE(std::string(what) + ": " + address);
    EXPECT_EQ(call("load_communication_staff", ordered_json{{"apiBaseUrl", address}}), invalid);
    auto args = login_args(testing::kCashierPassword);
    args["apiBaseUrl"] = address;
    EXPECT_EQ(call("login_desktop", args), invalid);
    EXPECT_EQ(call("restore_desktop_session", ordered_json{{"apiBaseUrl", address}}),
              (shell::CommandReply{
                  false, R"({"code":"DESKTOP_SESSION_INVALID","message":"The desktop session could not be restored."})"}));
  }
  EXPECT_TRUE(cloud_.requests().empty());
  EXPECT_TRUE(elsewhere.requests().empty());
  EXPECT_EQ(stored_entry(), entry);
  EXPECT_EQ(stored_profile(), profile);
  EXPECT_EQ(auth::cached_access_token(), access);

  // The same cloud written another way is the workstation's.
  for (const std::string& same : {base_url() + "/", "  HTTP://127.0.0.1:" + port + "/api/v1  "}) {
    SCOPED_TRACE(same);
    EXPECT_TRUE(call("load_communication_staff", ordered_json{{"apiBaseUrl", same}}).ok);
    const auto restored = call("restore_desktop_session", ordered_json{{"apiBaseUrl", same}});
    ASSERT_TRUE(restored.ok) << restored.json;
    EXPECT_EQ(testing::parsed(restored)["connection"], "ONLINE");
  }
}

}  // namespace
}  // namespace korvane::app
