// The four store commands as the page calls them: through the executable's
// own command table, against a real store file.
#include <gtest/gtest.h>

#include "app/dispatcher.h"
#include "app/desktop_commands.h"
#include "common/uuid.h"
#include "database/conflict_store.h"
#include "database/device_link.h"
#include "database/session_profile_store.h"
#include "store_fixture.h"
#include "support/command_replies.h"

namespace korvane::app {
namespace {

using nlohmann::ordered_json;
using testing::query_int;
using testing::rejected_with_text;

constexpr std::string_view kLabel = "AES-256-GCM \xC2\xB7 OS credential vault";

// The page's user, signed in on this workstation.
database::LocalSessionProfile profile_of(std::string user_id) {
  return database::LocalSessionProfile{std::move(user_id), "ana@hotel.test", "Ana", "Silva", "prop-1",
                                       "Aurora", "EUR", "Europe/Lisbon", {"FRONT_DESK"}, {"reservations.create"},
                                       "1700000000"};
}

shell::CommandReply local_error_reply(std::string_view message) {
  return {false, R"({"code":"DESKTOP_LOCAL_ERROR","message":)" + nlohmann::json(std::string(message)).dump() + "}"};
}

class StoreCommands : public testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    state_.database = std::move(db_);  // the dispatcher owns the handle, as after start-up
    sign_in_as("user-1");
  }
  void sign_in_as(std::string user_id) { ASSERT_TRUE(database::save_session_profile(db(), profile_of(std::move(user_id)))); }
  database::Database& db() { return *state_.database; }

  shell::CommandReply call(std::string command, std::string args = "{}") {
    auto reply = testing::call_and_wait(Dispatcher{table_, workers_, state_}, std::move(command), std::move(args));
    EXPECT_TRUE(reply) << "the command did not answer";
    return reply.value_or(shell::CommandReply{});
  }

  void enqueue(std::string_view id,
               const nlohmann::json& payload = nlohmann::json{{"outlet", "BAR"}, {"total", 12.5}},
               std::string_view user_id = "user-1") {
    const database::NewOutboxOperation operation{
        id, "prop-1", user_id, "POS_ORDER", "DESKTOP-ref", "POS_ORDER_CREATE", payload};
    ASSERT_TRUE(database::enqueue_operation(db(), operation));
  }

  const commands::CommandTable table_ = desktop_command_table();
  commands::AppState state_;
  WorkerPool workers_{1};
};

TEST_F(StoreCommands, StatusOfAFreshStore) {
  const auto reply = call("get_desktop_status");
  ASSERT_TRUE(reply.ok) << reply.json;
  const auto status = testing::parsed(reply);
  std::vector<std::string> keys;
  for (const auto& [key, value] : status.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"deviceId", "propertyId", "schemaVersion", "pendingOperations", "conflicts",
                                            "lastSuccessfulSyncAt", "storageProtection", "awaitingOtherUsers"}));
  EXPECT_TRUE(common::is_uuid(status["deviceId"].get<std::string>()));
  EXPECT_EQ(status["deviceId"], testing::query_text(inspector(), "SELECT id FROM desktop_device"));
  EXPECT_TRUE(status["propertyId"].is_null());
  EXPECT_EQ(status["schemaVersion"], 3);
  EXPECT_EQ(status["pendingOperations"], 0);
  EXPECT_EQ(status["conflicts"], 0);
  EXPECT_TRUE(status["lastSuccessfulSyncAt"].is_null());
  EXPECT_EQ(status["storageProtection"], kLabel);
  EXPECT_EQ(status["awaitingOtherUsers"], 0);
  // The label goes out as UTF-8, not as an escape.
  EXPECT_NE(reply.json.find(kLabel), std::string::npos);
}

TEST_F(StoreCommands, StatusCountsPendingAndConflictedWorkAndShowsTheLink) {
  enqueue("op-1");
  enqueue("op-2");
  enqueue("op-3");
  ASSERT_TRUE(database::record_conflict(db(), "op-2", "REFUSED", "No."));
  testing::exec(inspector(), "UPDATE sync_outbox SET status = 'SYNCING' WHERE operation_id = 'op-3'");
  ASSERT_TRUE(database::link_device_to_property(db(), "prop-9"));
  ASSERT_TRUE(database::record_sync_success(db()));

  const auto status = testing::parsed(call("get_desktop_status", R"({"ignored":true})"));
  EXPECT_EQ(status["pendingOperations"], 2);
  EXPECT_EQ(status["conflicts"], 1);
  EXPECT_EQ(status["propertyId"], "prop-9");
  EXPECT_TRUE(status["lastSuccessfulSyncAt"].is_string());
}

TEST_F(StoreCommands, AStatusFailureReachesThePageAsPlainText) {
  testing::exec(inspector(), "DELETE FROM sync_state WHERE id = 1");
  EXPECT_EQ(call("get_desktop_status"), rejected_with_text("The synchronization status is unavailable."));

  db().lock.poisoned = true;
  EXPECT_EQ(call("get_desktop_status"), rejected_with_text(testing::kStoreUnavailable));
  EXPECT_EQ(call("get_desktop_outbox"), local_error_reply(testing::kStoreUnavailable));
  EXPECT_EQ(call("retry_desktop_operation", R"({"operationId":"op-1"})"),
            local_error_reply(testing::kStoreUnavailable));
}

TEST_F(StoreCommands, TheOutboxListsEveryRowInQueueOrderWithItsPayload) {
  EXPECT_EQ(call("get_desktop_outbox"), (shell::CommandReply{true, "[]"}));

  enqueue("op-1", nlohmann::json{{"outlet", "BAR"}, {"order", {{"total", 2.0}, {"items", {1, 2}}}}});
  enqueue("op-2");
  ASSERT_TRUE(database::record_conflict(db(), "op-2", "POS_CLOSED", "The outlet is closed."));

  const auto reply = call("get_desktop_outbox");
  ASSERT_TRUE(reply.ok) << reply.json;
  const auto list = testing::parsed(reply);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["operationId"], "op-1");
  EXPECT_EQ(list[0]["status"], "PENDING");
  EXPECT_TRUE(list[0]["lastErrorCode"].is_null());
  EXPECT_EQ(list[1]["operationId"], "op-2");
  EXPECT_EQ(list[1]["status"], "CONFLICT");
  EXPECT_EQ(list[1]["attempts"], 1);
  EXPECT_EQ(list[1]["lastErrorCode"], "POS_CLOSED");
  // Held JSON: sorted keys, the float stays a float.
  EXPECT_NE(reply.json.find(R"("payload":{"order":{"items":[1,2],"total":2.0},"outlet":"BAR"})"), std::string::npos)
      << reply.json;
}

// A profile that cannot be read says nothing of who is signed in: the
// listing fails with the store's sentence rather than claiming nothing waits.
TEST_F(StoreCommands, AProfileThatCannotBeReadFailsTheListing) {
  enqueue("op-1");
  testing::exec(inspector(), "UPDATE desktop_session_profile SET protected_profile = 'enc:v1:AAAA' WHERE id = 1");
  const auto reply = call("get_desktop_outbox");
  ASSERT_FALSE(reply.ok) << reply.json;
  const auto error = testing::parsed(reply);
  EXPECT_EQ(error["code"], "DESKTOP_LOCAL_ERROR");
  EXPECT_FALSE(error["message"].get<std::string>().empty());
}

TEST_F(StoreCommands, ADamagedPayloadFailsTheWholeListing) {
  enqueue("op-1");
  enqueue("op-2");
  testing::exec(inspector(),
                "UPDATE sync_outbox SET payload_json = (SELECT payload_json FROM sync_outbox "
                "WHERE operation_id = 'op-1') WHERE operation_id = 'op-2'");
  EXPECT_EQ(call("get_desktop_outbox"), local_error_reply(testing::kIntegrityFailed));
}

TEST_F(StoreCommands, RetryPutsTheConflictBackAndAnswersTheWholeOutbox) {
  enqueue("op-1");
  enqueue("op-2");
  ASSERT_TRUE(database::record_conflict(db(), "op-2", "REFUSED", "No."));

  const auto list = testing::parsed(call("retry_desktop_operation", R"({"operationId":"op-2"})"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1]["operationId"], "op-2");
  EXPECT_EQ(list[1]["status"], "PENDING");
  EXPECT_EQ(list[1]["attempts"], 1);
  EXPECT_TRUE(list[1]["lastErrorCode"].is_null());
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 0);
}

TEST_F(StoreCommands, RetryOfSomethingNotInConflictChangesNothingAndStillLists) {
  enqueue("op-1");
  const auto before = call("get_desktop_outbox");
  EXPECT_EQ(call("retry_desktop_operation", R"({"operationId":"op-1"})"), before);
  EXPECT_EQ(call("retry_desktop_operation", R"({"operationId":"no-such-operation"})"), before);
}

TEST_F(StoreCommands, DiscardRemovesOnlyAConflictedChange) {
  enqueue("op-1");
  enqueue("op-2");
  ASSERT_TRUE(database::record_conflict(db(), "op-2", "REFUSED", "No."));

  // A pending change is refused with the store's sentence, and no list.
  EXPECT_EQ(call("discard_desktop_operation", R"({"operationId":"op-1"})"),
            local_error_reply("Only a conflicted local change can be discarded."));
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_outbox"), 2);

  const auto list = testing::parsed(call("discard_desktop_operation", R"({"operationId":"op-2"})"));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["operationId"], "op-1");
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 0);
}

TEST_F(StoreCommands, BadOperationIdsNeverReachTheStore) {
  enqueue("op-1");
  ASSERT_TRUE(database::record_conflict(db(), "op-1", "REFUSED", "No."));
  EXPECT_EQ(call("retry_desktop_operation", "{}"),
            rejected_with_text("invalid args `operationId` for command `retry_desktop_operation`: command "
                               "retry_desktop_operation missing required key operationId"));
  EXPECT_EQ(call("discard_desktop_operation", R"({"operationId":1})"),
            rejected_with_text("invalid args `operationId` for command `discard_desktop_operation`: invalid type: "
                               "an integer, expected a string"));
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 1);
  EXPECT_EQ(testing::query_text(inspector(), "SELECT status FROM sync_outbox"), "CONFLICT");
}

// A reservation the manager queued: a guest's name and document.
const nlohmann::json kManagersBooking = {{"guest", {{"firstName", "Ines"}, {"passport", "P-778812"}}}};

class StoreCommandsOfTwoUsers : public StoreCommands {
 protected:
  void SetUp() override {
    StoreCommands::SetUp();
    enqueue("a-pending", kManagersBooking, "user-a");
    enqueue("a-conflict", kManagersBooking, "user-a");
    ASSERT_TRUE(database::record_conflict(db(), "a-conflict", "ROOM_TAKEN", "The room is taken."));
    enqueue("b-conflict", nlohmann::json{{"outlet", "BAR"}}, "user-b");
    ASSERT_TRUE(database::record_conflict(db(), "b-conflict", "POS_CLOSED", "The outlet is closed."));
    sign_in_as("user-b");
  }

  std::optional<std::string> outbox_table() {
    return testing::query_text(inspector(),
                               "SELECT group_concat(operation_id || ':' || status, ' ') FROM "
                               "(SELECT operation_id, status FROM sync_outbox ORDER BY rowid)");
  }
};

TEST_F(StoreCommandsOfTwoUsers, EachUserListsOnlyTheirOwnWorkAndCountsTheRest) {
  const auto reply = call("get_desktop_outbox");
  ASSERT_TRUE(reply.ok) << reply.json;
  const auto list = testing::parsed(reply);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["operationId"], "b-conflict");
  for (const char* secret : {"a-pending", "a-conflict", "Ines", "P-778812"}) {
    EXPECT_EQ(reply.json.find(secret), std::string::npos) << secret << " reached another user: " << reply.json;
  }

  // The counts cover everyone; the other users' share is told apart.
  const auto status = testing::parsed(call("get_desktop_status"));
  EXPECT_EQ(status["pendingOperations"], 1);
  EXPECT_EQ(status["conflicts"], 2);
  EXPECT_EQ(status["awaitingOtherUsers"], 2);

  sign_in_as("user-a");
  EXPECT_EQ(testing::parsed(call("get_desktop_outbox")).size(), 2u);
  EXPECT_EQ(testing::parsed(call("get_desktop_status"))["awaitingOtherUsers"], 1);
}

TEST_F(StoreCommandsOfTwoUsers, AnotherUsersConflictCanNeitherBeRetriedNorDiscarded) {
  const auto before = outbox_table();
  // Answered as for a change that does not exist: nothing of it is told.
  const auto retried = call("retry_desktop_operation", R"({"operationId":"a-conflict"})");
  ASSERT_TRUE(retried.ok) << retried.json;
  EXPECT_EQ(retried, call("get_desktop_outbox"));
  EXPECT_EQ(call("discard_desktop_operation", R"({"operationId":"a-conflict"})"),
            local_error_reply("Only a conflicted local change can be discarded."));
  EXPECT_EQ(outbox_table(), before);
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 2);

  // The user's own conflict is theirs to settle.
  const auto own = testing::parsed(call("discard_desktop_operation", R"({"operationId":"b-conflict"})"));
  EXPECT_TRUE(own.empty());
  EXPECT_EQ(outbox_table(), "a-pending:PENDING a-conflict:CONFLICT");
}

TEST_F(StoreCommandsOfTwoUsers, WithNobodySignedInNothingIsListedOrSettled) {
  ASSERT_TRUE(database::clear_session_profile(db()));
  EXPECT_EQ(call("get_desktop_outbox"), (shell::CommandReply{true, "[]"}));
  const shell::CommandReply sign_in_first{false, R"({"code":"DESKTOP_AUTH_REQUIRED","message":"Sign in first."})"};
  EXPECT_EQ(call("retry_desktop_operation", R"({"operationId":"a-conflict"})"), sign_in_first);
  EXPECT_EQ(call("discard_desktop_operation", R"({"operationId":"b-conflict"})"), sign_in_first);
  EXPECT_EQ(query_int(inspector(), "SELECT COUNT(*) FROM sync_conflicts"), 2);
  EXPECT_EQ(testing::parsed(call("get_desktop_status"))["awaitingOtherUsers"], 3);
}

}  // namespace
}  // namespace korvane::app
