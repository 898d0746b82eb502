// The three owner-house commands as the page calls them, through the
// executable's command table, against the fake cloud: the order of the checks,
// what reaches the cloud (path, query, body) and what comes back.
#include <nlohmann/json.hpp>

#include "app/dispatcher.h"
#include "app/desktop_commands.h"
#include "session_fixture.h"
#include "support/command_replies.h"

namespace korvane::app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using testing::api_path;

// The hyphenated lower-case form of the id. The path test derives its other accepted spellings
// from this one or writes the same digits out by hand, so a change here must be made there too.
constexpr const char* kTransaction = "6a1f0c2e-9b8d-4e7f-a6c5-b4d3e2f1a0b9";
const std::string kStatement = api_path("finance/owner-house");
const std::string kSettlements = api_path("finance/owner-house/settlements");
// Served whatever month is asked for, so a test can request 2025-99 and still expect this July
// text back.
constexpr std::string_view kStatementBody = R"({"month":"2025-07","summary":{"outstandingBalance":"1250.50"}})";

// A settlement as the Owner/MD form sends it.
ordered_json settlement() {
  // The client reference is fixed, so two calls give identical payloads. ordered_json keeps the
  // members in the order written.
  return {{"clientReference", "desktop-owner-1b4e28ba-2fa1-41d2-883f-0016d3cca427"},
          {"beneficiary", "Owner/MD"},
          {"amount", 1250.5},
          {"paymentAccountId", "acct-bank"},
          {"settlementReference", "TRF-0714"},
          {"purpose", "Owner House Account settlement"},
          {"approvalReference", "MD-7"},
          {"approvedById", "0d1e2f3a-4b5c-4d6e-8f7a-1b2c3d4e5f60"},
          {"transactionDate", "2025-07-14"}};
}

// Drives the commands through the real command table and worker pool, with the fake cloud behind
// them. The base fixture owns the database and vault until the first call() moves them into
// state_, so anything that needs db_ or vault_ directly must happen before that.
class OwnerHouseCommands : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here before the cloud is used.
    if (IsSkipped() || HasFatalFailure()) return;
    cloud_.serve_json("GET", kStatement, 200, std::string(kStatementBody));
    cloud_.serve_json("POST", kSettlements, 201, R"({"id":"s-1","status":"POSTED"})");
  }

  // Before the first command: the dispatcher then takes over the handles.
  void sign_in_as(const char* email, const char* password) {
    // Once call() has run, db_ is empty and this fails instead of signing in through a handle that
    // is gone.
    ASSERT_TRUE(db_) << "sign in before the first command";
    if (std::string_view(email) != testing::kManagerEmail) sign_in();  // the manager approves the workstation
    sign_in(email, password);
  }

  // Runs one command and waits for its reply. Only the first call finds db_ set; without that
  // condition, a second call would overwrite the state's open handles with empty ones.
  shell::CommandReply call(std::string command, const ordered_json& args) {
    if (db_) {
      state_.database = std::move(db_);
      state_.vault = std::move(vault_);
    }
    testing::ReplyRecorder recorder;
    serve_command(Dispatcher{table_, workers_, state_}, std::move(command), args.dump(), recorder.sink());
    // An ASSERT cannot be used in a function that returns a value, so a missing reply is recorded
    // here and a default reply is returned below.
    EXPECT_TRUE(recorder.wait_for(1));
    const auto replies = recorder.replies();
    return replies.empty() ? shell::CommandReply{} : replies.front();
  }

  shell::CommandReply load(std::string_view month) {
    return call("load_owner_house", ordered_json{{"apiBaseUrl", base_url()}, {"month", month}});
  }
  // Takes any JSON value, not just an object, so tests can pass null, text or an array as the
  // payload.
  shell::CommandReply settle(const ordered_json& payload) {
    return call("settle_owner_house", ordered_json{{"apiBaseUrl", base_url()}, {"payload", payload}});
  }
  shell::CommandReply reverse(std::string_view id, std::string_view reason) {
    return call("reverse_owner_house",
                ordered_json{{"apiBaseUrl", base_url()}, {"transactionId", id}, {"reason", reason}});
  }

  // Builds the error as text with code before message, the order the commands write it in.
  static shell::CommandReply refused(std::string_view code, std::string_view message) {
    return {false, ordered_json{{"code", code}, {"message", message}}.dump()};
  }

  const commands::CommandTable table_ = desktop_command_table();
  commands::AppState state_;
  // Declared after state_, so the pool is destroyed first, while the state its commands work on
  // still exists.
  WorkerPool workers_{2};
};

const shell::CommandReply kSignInFirst{false, R"({"code":"DESKTOP_AUTH_REQUIRED","message":"Sign in first."})"};

// Nobody signs in here. Each of the first three inputs would also fail a later check, so getting
// the sign-in error shows that the profile is looked at first.
TEST_F(OwnerHouseCommands, WithoutAProfileEveryCommandAsksForSignInBeforeLookingAtItsInput) {
  EXPECT_EQ(load("2025-7"), kSignInFirst);
  EXPECT_EQ(settle(nullptr), kSignInFirst);
  EXPECT_EQ(reverse("nope", "x"), kSignInFirst);
  EXPECT_EQ(load("2025-07"), kSignInFirst);
  // Address and month are both wrong here, and neither error may win over the missing sign-in.
  EXPECT_EQ(call("load_owner_house", ordered_json{{"apiBaseUrl", "ftp://cloud.example/api/v1"}, {"month", "2025-7"}}),
            kSignInFirst);
  EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(OwnerHouseCommands, WithoutThePermissionInvalidInputStillGetsPermissionDenied) {
  sign_in_as(testing::kCashierEmail, testing::kCashierPassword);
  // Signing in sends requests of its own; clearing them lets the empty log below speak for the
  // three commands alone.
  cloud_.clear_log();
  const auto denied = refused("DESKTOP_PERMISSION_DENIED",
                              "This account cannot perform that Owner/MD House Account action.");
  EXPECT_EQ(load("2025-7"), denied);
  EXPECT_EQ(settle("text"), denied);
  EXPECT_EQ(reverse("nope", "x"), denied);
  EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(OwnerHouseCommands, TheBaseAddressIsReadOnlyAfterTheLocalChecks) {
  // Two faults in one request: the month error must come out first, and the address error only
  // once the month is corrected to 2025-07.
  const ordered_json bad_month{{"apiBaseUrl", "ftp://cloud.example/api/v1"}, {"month", "2025-7"}};
  sign_in_as(testing::kManagerEmail, testing::kManagerPassword);
  EXPECT_EQ(call("load_owner_house", bad_month),
            refused("DESKTOP_OWNER_HOUSE_MONTH_INVALID", "Select a valid reporting month."));
  const auto insecure = call("load_owner_house", ordered_json{{"apiBaseUrl", "ftp://cloud.example/api/v1"}, {"month", "2025-07"}});
  EXPECT_FALSE(insecure.ok);
  EXPECT_NE(insecure.json.find("DESKTOP_API_INSECURE"), std::string::npos) << insecure.json;
}

TEST_F(OwnerHouseCommands, ThePermissionIsComparedExactly) {
  // Done before the sign-in so that the session starts with these permissions. "Finance.view"
  // differs from the real name by case and "finance.view " by a trailing space, and neither may
  // count as a match.
  cloud_.update_user(testing::kFrontDeskEmail, [](testing::CloudUser& user) {
    user.permissions = {"Finance.view", "finance.view ", "finance.owner_house.manage", "finance.reverse"};
  });
  sign_in_as(testing::kFrontDeskEmail, testing::kFrontDeskPassword);
  EXPECT_EQ(load("2025-07"), refused("DESKTOP_PERMISSION_DENIED",
                                     "This account cannot perform that Owner/MD House Account action."));
  // The other two permissions are held, so their own checks come next.
  EXPECT_EQ(settle(ordered_json::array()),
            refused("DESKTOP_OWNER_HOUSE_SETTLEMENT_INVALID", "Complete the Owner/MD settlement details."));
  // The id is valid, so only the reason can fail: " abc " has five characters but three once
  // trimmed, which is too short.
  EXPECT_EQ(reverse(kTransaction, " abc "),
            refused("DESKTOP_OWNER_HOUSE_REVERSAL_INVALID", "Select a valid transaction and enter a reversal reason."));
}

TEST_F(OwnerHouseCommands, TheMonthGoesIntoTheQueryAsTypedAndTheStatementComesBackUnchanged) {
  sign_in_as(testing::kManagerEmail, testing::kManagerPassword);
  // This empties the request log only; the answers scripted in SetUp are still served afterwards.
  cloud_.clear_log();
  // Only the shape is checked, four digits, a hyphen and two digits, so month 00 and month 99 go
  // through to the cloud.
  for (const char* month : {"2025-07", "0000-00", "2025-99"}) {
    const auto answer = load(month);
    ASSERT_TRUE(answer.ok) << answer.json;
    EXPECT_EQ(json::parse(answer.json), json::parse(kStatementBody));
  }
  std::vector<std::string> targets;
  for (const auto& request : cloud_.requests_to("GET", kStatement)) targets.push_back(request.target);
  EXPECT_EQ(targets, (std::vector<std::string>{kStatement + "?month=2025-07", kStatement + "?month=0000-00",
                                               kStatement + "?month=2025-99"}));

  // "202507-" has the right length and characters but a misplaced hyphen, and "2025-07&x=1" would
  // add a second query parameter if it were let through.
  for (const char* month : {"2025-7", "2025/07", " 2025-07", "2025-07 ", "202507-", "", "2025-07&x=1"}) {
    EXPECT_EQ(load(month), refused("DESKTOP_OWNER_HOUSE_MONTH_INVALID", "Select a valid reporting month.")) << month;
  }
  // Still the three accepted months: the seven refused ones sent nothing.
  EXPECT_EQ(cloud_.count("GET", kStatement), 3u);
}

TEST_F(OwnerHouseCommands, TheSettlementPayloadReachesTheCloudAsGiven) {
  sign_in_as(testing::kManagerEmail, testing::kManagerPassword);
  ordered_json payload = settlement();
  // Padding, extra members and nested values must survive: the payload is forwarded, not rebuilt
  // from known fields.
  payload["beneficiary"] = "  Owner/MD ";
  payload["whole"] = 12;
  payload["float"] = 2.0;
  payload["unknownMember"] = {{"nested", {1, "two", nullptr, false}}};
  const auto answer = settle(payload);
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(answer.json, R"({"id":"s-1","status":"POSTED"})");
  const auto sent = cloud_.requests_to("POST", kSettlements);
  ASSERT_EQ(sent.size(), 1u);
  // Parsed values ignore member order, and they treat 2 and 2.0 as equal, so the next check
  // searches the raw text for the float.
  EXPECT_EQ(json::parse(sent[0].body), json::parse(payload.dump()));
  EXPECT_NE(sent[0].body.find(R"("float":2.0)"), std::string::npos);  // a float stays a float
  EXPECT_NE(sent[0].body.find(R"("beneficiary":"  Owner/MD ")"), std::string::npos);

  // Everything that is not an object is refused, and so is an object with no members.
  for (const ordered_json& bad :
       {ordered_json(nullptr), ordered_json("x"), ordered_json(3), ordered_json::array(), ordered_json::object()}) {
    EXPECT_EQ(settle(bad),
              refused("DESKTOP_OWNER_HOUSE_SETTLEMENT_INVALID", "Complete the Owner/MD settlement details."));
  }
  EXPECT_EQ(cloud_.count("POST", kSettlements), 1u);
}

TEST_F(OwnerHouseCommands, TheTransactionIdIsUsedInThePathInTheFormGiven) {
  sign_in_as(testing::kManagerEmail, testing::kManagerPassword);
  // Four spellings of one id: hyphenated, 32 bare upper-case digits, with the urn:uuid: prefix,
  // and in braces. Each must appear in the path as given, not normalised.
  for (const std::string& id : {std::string(kTransaction), std::string("6A1F0C2E9B8D4E7FA6C5B4D3E2F1A0B9"),
                               "urn:uuid:" + std::string(kTransaction), "{" + std::string(kTransaction) + "}"}) {
    cloud_.clear_log();
    const std::string path = api_path("finance/owner-house/transactions/" + id + "/reverse");
    cloud_.serve_json("POST", path, 200, R"({"status":"REVERSED"})");
    // The no-break space is trimmed along with the ordinary space and the newline, leaving "Posted
    // twice" in the body.
    const auto answer = reverse(id, "\u00a0 Posted twice \n");
    ASSERT_TRUE(answer.ok) << id << " " << answer.json;
    const auto requests = cloud_.requests();
    ASSERT_EQ(requests.size(), 1u) << id;
    EXPECT_EQ(requests[0].path, path);
    EXPECT_EQ(requests[0].body, R"({"reason":"Posted twice"})");
  }
  cloud_.clear_log();
  const auto invalid =
      refused("DESKTOP_OWNER_HOUSE_REVERSAL_INVALID", "Select a valid transaction and enter a reversal reason.");
  // Unlike the reason, the id is not trimmed, so one trailing space makes it invalid. The ".."
  // must be refused because it would change which path is addressed.
  EXPECT_EQ(reverse(std::string(kTransaction) + " ", "Posted twice"), invalid);
  EXPECT_EQ(reverse("..", "Posted twice"), invalid);
  EXPECT_EQ(reverse(kTransaction, "  abc  "), invalid);
  EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(OwnerHouseCommands, A401IsRefreshedOnceAndTheSettlementSentOnceMore) {
  sign_in_as(testing::kManagerEmail, testing::kManagerPassword);
  cloud_.clear_log();
  // The first POST is then answered with 401, one refresh follows, and the second POST carries a
  // new cookie. The equal bodies mean both attempts bear the same client reference.
  cloud_.expire_access_tokens();
  const auto answer = settle(settlement());
  ASSERT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(cloud_.count("POST", api_path("auth/refresh")), 1u);
  const auto sent = cloud_.requests_to("POST", kSettlements);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_NE(sent[0].cookie, sent[1].cookie);
  EXPECT_EQ(sent[0].body, sent[1].body);
}

TEST_F(OwnerHouseCommands, AnEmptyReplyIsRefusedAndAnUnreachableCloudQueuesNothing) {
  sign_in_as(testing::kManagerEmail, testing::kManagerPassword);
  // Replaces the 201 answer from SetUp. A 204 has no body, so even a success status is refused
  // when there is no JSON to return.
  cloud_.fail_with_status("POST", kSettlements, 204);
  EXPECT_EQ(settle(settlement()),
            refused("DESKTOP_API_RESPONSE_INVALID", "The cloud returned an invalid response."));

  const std::string closed = unreachable_url();
  const auto unreachable = refused("DESKTOP_CLOUD_UNREACHABLE",
                                   "The cloud cannot be reached. Local data remains available.");
  EXPECT_EQ(call("load_owner_house", ordered_json{{"apiBaseUrl", closed}, {"month", "2025-07"}}), unreachable);
  EXPECT_EQ(call("settle_owner_house", ordered_json{{"apiBaseUrl", closed}, {"payload", settlement()}}), unreachable);
  EXPECT_EQ(call("reverse_owner_house",
                 ordered_json{{"apiBaseUrl", closed}, {"transactionId", kTransaction}, {"reason", "Posted twice"}}),
            unreachable);
  // The empty listing shows that neither the settlement nor the reversal was kept for a later
  // replay.
  EXPECT_EQ(call("get_desktop_outbox", ordered_json::object()), (shell::CommandReply{true, "[]"}));
}

TEST_F(OwnerHouseCommands, TheCloudsOwnRefusalPassesThrough) {
  sign_in_as(testing::kManagerEmail, testing::kManagerPassword);
  // Code and message both come from the cloud's body and must reach the page in place of a fixed
  // desktop sentence.
  cloud_.fail_with_status("POST", kSettlements, 422,
                          R"({"code":"OWNER_HOUSE_SETTLEMENT_EXCEEDS_BALANCE","message":"The amount is above the balance."})");
  EXPECT_EQ(settle(settlement()),
            refused("OWNER_HOUSE_SETTLEMENT_EXCEEDS_BALANCE", "The amount is above the balance."));
}

}  // namespace
}  // namespace korvane::app
