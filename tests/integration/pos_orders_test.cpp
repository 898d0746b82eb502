// Point-of-sale orders reach the kitchen exactly once: queued first, posted,
// replayed after an outage, raced by a sync run, answered late by the cloud,
// refused, or accepted while the local clear fails.
#include <functional>
#include <thread>

#include "common/json_writer.h"
#include "pos_fixture.h"

namespace korvane::testing {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using namespace std::chrono_literals;

const std::string kBarOrders = api_path("pos/BAR/orders");

class PosOrders : public PosTest {
 protected:
  ordered_json submitted(const shell::CommandReply& reply) {
    EXPECT_TRUE(reply.ok) << reply.json;
    return reply.ok ? parsed(reply) : ordered_json::object();
  }
};

TEST_F(PosOrders, AnOrderQueuedOfflineIsReplayedFirstAndOnce) {
  // A stock movement queued before the outage still goes after the order.
  const json movement = {{"clientReference", "ref-mov-1"}, {"movementType", "PURCHASE_RECEIPT"},
                         {"storeId", seeded::kMainStore}, {"productId", "prod-0"}, {"quantity", 1}};
  ASSERT_TRUE(database::enqueue_operation(store(), {"mov-1", kSamplePropertyId, kManagerId, "INVENTORY_MOVEMENT",
                                                    "ref-mov-1", "INVENTORY_MOVEMENT", movement}));
  const std::string reference = new_reference();
  const ordered_json answer = submitted(call("submit_pos_order", submit_args(order(reference), "BAR", unreachable_url())));
  EXPECT_EQ(answer["state"], "QUEUED");
  EXPECT_EQ(answer["order"], nullptr);
  EXPECT_EQ(answer["message"], "Order saved locally and will sync automatically.");

  const auto queued = outbox();
  ASSERT_EQ(queued.size(), 2u);
  const database::OutboxOperation& row = queued[1];
  EXPECT_EQ(row.operation_id, answer["operationId"]);
  EXPECT_EQ(row.aggregate_type, "POS_ORDER");
  EXPECT_EQ(row.aggregate_id, reference);
  EXPECT_EQ(row.operation_type, "POS_ORDER_CREATE");
  EXPECT_EQ(row.status, "PENDING");
  EXPECT_EQ(row.payload.text(),
            R"({"order":{"action":"SEND","clientReference":")" + reference +
                R"(","covers":2,"customerName":null,"items":[{"menuItemId":"espresso","notes":null,"quantity":2.0},)"
                R"({"menuItemId":"item-13","notes":null,"quantity":0.5}],"notes":null,"orderType":"DINE_IN",)"
                R"("stayId":null,"tableId":"B1"},"outlet":"BAR"})");

  run_sync();
  run_sync();  // a second run finds nothing to send
  const auto requests = cloud_.requests();
  std::vector<std::string> paths;
  for (const auto& request : requests) {
    if (!request.path.starts_with(api_path("auth/"))) paths.push_back(request.path);
  }
  EXPECT_EQ(paths, (std::vector<std::string>{kBarOrders, api_path("inventory/movements")}));
  EXPECT_EQ(requests_with_client_reference(cloud_, reference), 1u);
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(conflicts(), 0);
  EXPECT_EQ(orders_at_cloud(reference), 1u);
}

TEST_F(PosOrders, AnAcceptedOrderIsSyncedWithTheCloudsRecordAndAllNineKeysWereSent) {
  const std::string reference = new_reference();
  const ordered_json answer = submitted(call("submit_pos_order", submit_args(order(reference))));
  EXPECT_EQ(answer["state"], "SYNCED");
  EXPECT_EQ(answer["message"], "Order saved to the cloud.");
  EXPECT_EQ(answer["order"]["clientReference"], reference);
  EXPECT_TRUE(answer["order"].contains("id"));
  EXPECT_TRUE(outbox().empty());

  const auto posted = cloud_.requests_to("POST", kBarOrders);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].body, R"({"action":"SEND","clientReference":")" + reference +
                                R"(","covers":2,"customerName":null,"items":[{"menuItemId":"espresso","notes":null,)"
                                R"("quantity":2.0},{"menuItemId":"item-13","notes":null,"quantity":0.5}],"notes":null,)"
                                R"("orderType":"DINE_IN","stayId":null,"tableId":"B1"})");
}

TEST_F(PosOrders, ARefusedOrderBecomesAConflictWithTheCloudsMessage) {
  cloud_.fail_with_status("POST", kBarOrders, 422,
                          R"({"code":"POS_ITEM_UNAVAILABLE","message":"Espresso is out of stock."})");
  const ordered_json answer = submitted(call("submit_pos_order", submit_args(order(new_reference()))));
  EXPECT_EQ(answer["state"], "CONFLICT");
  EXPECT_EQ(answer["order"], nullptr);
  EXPECT_EQ(answer["message"], "Espresso is out of stock.");
  const auto rows = outbox();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].status, "CONFLICT");
  EXPECT_EQ(rows[0].last_error_code, std::optional<std::string>("POS_ITEM_UNAVAILABLE"));
  EXPECT_EQ(conflicts(), 1);
}

TEST_F(PosOrders, AnInvalidOrderIsRefusedBeforeTheSessionAndNothingIsStored) {
  sign_out_locally();
  ordered_json empty = order(new_reference());
  empty["items"] = ordered_json::array();
  EXPECT_EQ(call("submit_pos_order", submit_args(empty)),
            error_reply("DESKTOP_POS_ORDER_INVALID", "The POS order is incomplete or invalid."));
  EXPECT_EQ(call("submit_pos_order", submit_args(order(new_reference()))),
            error_reply("DESKTOP_AUTH_REQUIRED", "Sign in before using the local POS."));
  EXPECT_TRUE(outbox().empty());
  EXPECT_TRUE(cloud_.requests().empty());
}

TEST_F(PosOrders, APermissionThatDiffersOnlyInCaseDoesNotGrantOrders) {
  grant({"pos.view", "POS.CREATE_ORDER", "pos.create_order "});
  EXPECT_EQ(call("submit_pos_order", submit_args(order(new_reference()))),
            error_reply("DESKTOP_PERMISSION_DENIED", "This account cannot create POS orders."));
  EXPECT_TRUE(outbox().empty());
}

// A direct submit told "already created" (an earlier send got through) must
// not become a conflict that leads the waiter to send the order again.
TEST_F(PosOrders, AlreadyCreatedOnADirectSubmitIsSyncedAndClearsTheRow) {
  const std::string reference = new_reference();
  ASSERT_TRUE(submitted(call("submit_pos_order", submit_args(order(reference))))["state"] == "SYNCED");
  const ordered_json again = submitted(call("submit_pos_order", submit_args(order(reference))));
  EXPECT_EQ(again["state"], "SYNCED");
  EXPECT_EQ(again["message"], "Order saved to the cloud.");
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(conflicts(), 0);
}

TEST_F(PosOrders, ADirectSubmitRacingASyncRunGivesOneOrderSyncedAndNoConflict) {
  const std::string reference = new_reference();
  cloud_.hold("POST", kBarOrders);
  ReplyRecorder submit;
  start("submit_pos_order", submit_args(order(reference)), submit);
  ASSERT_TRUE(cloud_.wait_for_held("POST", kBarOrders, 1, 30s));

  // The row is PENDING in the outbox while its own request is in flight:
  // the run leaves it to the submit and ends without sending it.
  ReplyRecorder sync;
  start("sync_desktop_outbox", ordered_json{{"apiBaseUrl", base_url()}}, sync);
  ASSERT_TRUE(sync.wait_for(1));
  EXPECT_EQ(cloud_.count("POST", kBarOrders), 1u);
  cloud_.release("POST", kBarOrders);
  ASSERT_TRUE(submit.wait_for(1));

  const ordered_json answer = submitted(submit.replies().front());
  EXPECT_EQ(answer["state"], "SYNCED");
  EXPECT_TRUE(sync.replies().front().ok) << sync.replies().front().json;
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(conflicts(), 0);
  EXPECT_EQ(orders_at_cloud(reference), 1u);
  EXPECT_EQ(requests_with_client_reference(cloud_, reference), 1u);
}

// The cloud takes the order but its answer comes after the client gave up.
TEST_F(PosOrders, ACloudThatCommitsAfterTheTimeOutGivesQueuedAndThenExactlyOneOrder) {
  const std::string reference = new_reference();
  cloud_.hold("POST", kBarOrders);
  ReplyRecorder submit;
  start("submit_pos_order", submit_args(order(reference)), submit);
  ASSERT_TRUE(cloud_.wait_for_held("POST", kBarOrders, 1, 30s));
  ASSERT_TRUE(submit.wait_for(1));  // the client's own time-out ends the wait
  const ordered_json answer = submitted(submit.replies().front());
  EXPECT_EQ(answer["state"], "QUEUED");

  cloud_.release("POST", kBarOrders);  // now the cloud creates the order
  ASSERT_TRUE(outbox().size() == 1u && outbox()[0].status == "PENDING");
  run_sync();
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(conflicts(), 0);
  EXPECT_EQ(orders_at_cloud(reference), 1u);
}

// The cloud has the order; the local delete fails. The waiter is told it was
// saved, the row stays for the replay, which the cloud answers "already
// created".
TEST_F(PosOrders, AnAcceptedOrderWhoseRowCannotBeClearedIsSyncedAndTheReplayClearsIt) {
  TestConnection side = connect(folder_.path() / "vardeliqo-desktop.sqlite3");
  exec(side.get(), "CREATE TRIGGER keep_rows BEFORE DELETE ON sync_outbox BEGIN SELECT RAISE(ABORT, 'kept'); END");
  const std::string reference = new_reference();
  const ordered_json answer = submitted(call("submit_pos_order", submit_args(order(reference))));
  EXPECT_EQ(answer["state"], "SYNCED");
  EXPECT_EQ(answer["order"]["clientReference"], reference);
  ASSERT_EQ(outbox().size(), 1u);
  EXPECT_EQ(outbox()[0].status, "PENDING");

  exec(side.get(), "DROP TRIGGER keep_rows");
  run_sync();
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(conflicts(), 0);
  EXPECT_EQ(orders_at_cloud(reference), 1u);
}

// The outbox refusing the row, or the refusal's record: a local error; a
// row that reached the outbox stays PENDING for the replay.
TEST_F(PosOrders, StoreFailuresBeforeAndAfterTheCloudAreLocalErrors) {
  struct Case {
    const char* label;
    const char* trigger;
    std::string message;
    std::size_t posts;
    std::size_t rows_left;
  };
  const Case cases[] = {
      {"queueing fails", "BEFORE INSERT ON sync_outbox", "The pending operation could not be saved.", 0, 0},
      {"recording the refusal fails", "BEFORE INSERT ON sync_conflicts", "The conflict could not be recorded.", 1, 1},
  };
  TestConnection side = connect(folder_.path() / "vardeliqo-desktop.sqlite3");
  // One refusal: the first case never reaches the cloud.
  cloud_.fail_with_status("POST", kBarOrders, 422,
                          R"({"code":"POS_ITEM_UNAVAILABLE","message":"Espresso is out of stock."})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    cloud_.clear_log();
    exec(side.get(), std::string("CREATE TRIGGER fail_step ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'no'); END");
    const auto reply = call("submit_pos_order", submit_args(order(new_reference())));
    exec(side.get(), "DROP TRIGGER fail_step");
    EXPECT_EQ(reply, error_reply("DESKTOP_LOCAL_ERROR", c.message));
    EXPECT_EQ(cloud_.count("POST", kBarOrders), c.posts);
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), c.rows_left);
    for (const auto& row : rows) EXPECT_EQ(row.status, "PENDING");
    EXPECT_EQ(conflicts(), 0);
    exec(side.get(), "DELETE FROM sync_outbox");
  }
}

TEST_F(PosOrders, AnUnreadableSuccessAnswerLeavesTheRowQueuedForTheReplay) {
  cloud_.script("POST", kBarOrders, ScriptedAnswer{ScriptedAnswer::Kind::Reply, 201, "{\"id\":", "application/json"});
  const std::string reference = new_reference();
  const ordered_json answer = submitted(call("submit_pos_order", submit_args(order(reference))));
  EXPECT_EQ(answer["state"], "QUEUED");
  ASSERT_EQ(outbox().size(), 1u);
  run_sync();
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(conflicts(), 0);
  EXPECT_EQ(orders_at_cloud(reference), 1u);
}

// A gateway in front of the cloud fails after the cloud took the order (or
// the connection drops on the way back). The waiter is told the order is
// queued, not refused, so the cart is not sent again under a new reference;
// a second Send from the same cart and the replay both end in the one order.
TEST_F(PosOrders, AnOrderTheCloudCommitsBeforeTheAnswerIsLostEndsAsOneOrder) {
  const std::pair<const char*, std::function<void()>> faults[] = {
      {"502", [&] { cloud_.fail_after_applying("POST", kBarOrders, 502); }},
      {"504", [&] { cloud_.fail_after_applying("POST", kBarOrders, 504); }},
      {"dropped connection", [&] { cloud_.close_after_applying("POST", kBarOrders); }},
  };
  for (const auto& [label, fault] : faults) {
    SCOPED_TRACE(label);
    const std::string reference = new_reference();
    fault();
    const ordered_json first = submitted(call("submit_pos_order", submit_args(order(reference))));
    EXPECT_EQ(first["state"], "QUEUED");
    EXPECT_EQ(first["message"], "Order saved locally and will sync automatically.");
    EXPECT_EQ(orders_at_cloud(reference), 1u);
    ASSERT_EQ(outbox().size(), 1u);
    EXPECT_EQ(outbox()[0].status, "PENDING");

    // Send again from the same cart: the cloud knows the reference.
    const ordered_json second = submitted(call("submit_pos_order", submit_args(order(reference))));
    EXPECT_EQ(second["state"], "SYNCED");
    run_sync();
    EXPECT_TRUE(outbox().empty());
    EXPECT_EQ(conflicts(), 0);
    EXPECT_EQ(orders_at_cloud(reference), 1u);
    EXPECT_EQ(requests_with_client_reference(cloud_, reference), 3u);
  }
}

TEST_F(PosOrders, TheSameReferenceSubmittedTwiceOfflineMakesTwoRows) {
  const std::string reference = new_reference();
  const std::string offline = unreachable_url();
  const ordered_json first = submitted(call("submit_pos_order", submit_args(order(reference), "BAR", offline)));
  const ordered_json second = submitted(call("submit_pos_order", submit_args(order(reference), "BAR", offline)));
  EXPECT_NE(first["operationId"], second["operationId"]);
  EXPECT_EQ(outbox().size(), 2u);
  // Both replayed: the cloud keeps one order and the second row leaves as
  // already created.
  run_sync();
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(conflicts(), 0);
  EXPECT_EQ(orders_at_cloud(reference), 1u);
}

}  // namespace
}  // namespace korvane::testing
