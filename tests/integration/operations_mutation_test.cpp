// Queued operational changes against the fake cloud: the three outcomes, the
// outbox row each leaves, the replay that sends a queued change once, and a
// refusal kept as a conflict to retry or discard.
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "common/json_reader.h"
#include "common/uuid.h"
#include "database/conflict_store.h"
#include "operations/operational_mutation.h"
#include "operations/operations_cloud.h"
#include "operations_fixture.h"
#include "support/fake_cloud/replay_routes.h"
#include "support/legacy_store_fixture.h"
#include "sync/outbox_sync.h"

namespace korvane::operations {
namespace {

using nlohmann::json;

const std::string kReservations = testing::api_path("reservations/desktop");

json reservation_payload() {
  return {{"guest", {{"firstName", "Ada"}, {"lastName", "Byron"}}},
          {"rooms", json::array({{{"roomId", "room-101"}, {"adults", 2}, {"children", 0}, {"nightlyRate", 120.0}}})},
          {"arrivalDate", "2026-12-20"},
          {"departureDate", "2026-12-22"},
          {"adults", 2},
          {"children", 0},
          {"depositRequired", false},
          {"clientReference", "page-chose-this"}};
}

OperationalMutationInput reservation() {
  return {OperationalMutationKind::ReservationCreate, common::new_uuid_v4().value(), reservation_payload()};
}

class OperationalMutation : public testing::OperationsTest {
 protected:
  void SetUp() override {
    OperationsTest::SetUp();
    if (IsSkipped()) return;
    grant({"reservations.create", "attendance.manage", "inventory.issue", "inventory.receive", "assets.manage"});
  }

  MutationResult submit_ok(const operations::OperationsCloud& where, const OperationalMutationInput& input) {
    auto result = submit_operational_mutation(where, input);
    EXPECT_TRUE(result) << (result ? "" : result.error().code + " " + result.error().message);
    return result ? *result : MutationResult{};
  }

  std::optional<database::OutboxOperation> row(std::string_view operation_id) {
    for (auto& operation : outbox()) {
      if (operation.operation_id == operation_id) return operation;
    }
    return std::nullopt;
  }

  std::vector<database::OutboxOperation> sync() {
    auto replayed = sync::sync_desktop_outbox(db(), vault(), api());
    EXPECT_TRUE(replayed) << (replayed ? "" : replayed.error().code);
    return replayed ? *replayed : std::vector<database::OutboxOperation>{};
  }
};

TEST_F(OperationalMutation, AcceptedChangeLeavesNothingQueued) {
  const OperationalMutationInput input = reservation();
  const MutationResult result = submit_ok(cloud(), input);
  EXPECT_EQ(result.state, SubmissionState::Synced);
  EXPECT_EQ(result.message, "Saved to the cloud.");
  EXPECT_TRUE(common::is_uuid(result.operation_id));
  // The operation id replaces the page's own reference, so a repeat is known.
  ASSERT_TRUE(result.data.is_object());
  EXPECT_EQ(result.data["clientReference"], result.operation_id);
  EXPECT_TRUE(result.data.contains("id"));
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, result.operation_id), 1u);
}

TEST_F(OperationalMutation, QueuedOfflineIsSentOnceWhenTheCloudReturns) {
  const OperationalMutationInput input = reservation();
  const MutationResult queued = submit_ok(offline(), input);
  EXPECT_EQ(queued.state, SubmissionState::Queued);
  EXPECT_TRUE(queued.data.is_null());
  EXPECT_EQ(queued.message, "Saved locally and waiting to sync.");
  const auto pending = row(queued.operation_id);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->status, "PENDING");
  EXPECT_EQ(pending->aggregate_type, "RESERVATION_CREATE");
  EXPECT_EQ(pending->operation_type, "RESERVATION_CREATE");
  EXPECT_EQ(pending->aggregate_id, input.aggregate_id);
  EXPECT_EQ(common::read_json(pending->payload.text()).value()["clientReference"], queued.operation_id);

  EXPECT_TRUE(sync().empty());
  EXPECT_TRUE(sync().empty());
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, queued.operation_id), 1u);
}

TEST_F(OperationalMutation, ASyncRunDuringTheSubmitDoesNotSendItAgain) {
  cloud_.hold("POST", kReservations);
  const OperationalMutationInput input = reservation();
  auto submitted = std::async(std::launch::async, [&] { return submit_operational_mutation(cloud(), input); });
  ASSERT_TRUE(cloud_.wait_for_held("POST", kReservations, 1, std::chrono::seconds(30)));

  // The row is queued and its request is at the cloud: a replay now must
  // leave it to the command that sent it.
  auto replayed = std::async(std::launch::async, [&] { return sync::sync_desktop_outbox(db(), vault(), api()); });
  const auto listed = replayed.get();
  ASSERT_TRUE(listed) << listed.error().code;
  cloud_.release("POST", kReservations);

  const auto result = submitted.get();
  ASSERT_TRUE(result) << result.error().code;
  EXPECT_EQ(result->state, SubmissionState::Synced);
  EXPECT_TRUE(outbox().empty());
  EXPECT_EQ(cloud_.count("POST", kReservations), 1u);
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, result->operation_id), 1u);
}

// No answer within the time-out counts as an unreachable cloud: the change
// stays queued, no longer marked as being sent, and the replay delivers it;
// the reference lets the cloud see the two sends as one reservation.
TEST_F(OperationalMutation, ARequestThatHangsPastTheTimeOutStaysQueuedForTheReplay) {
  cloud_.hang("POST", kReservations);
  const MutationResult queued = submit_ok(cloud(), reservation());
  cloud_.release_hangs();
  EXPECT_EQ(queued.state, SubmissionState::Queued);
  EXPECT_EQ(row(queued.operation_id)->status, "PENDING");

  EXPECT_TRUE(sync().empty());
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, queued.operation_id), 2u);
  const auto listed = get_value(cloud(), "reservations");
  ASSERT_TRUE(listed) << listed.error().code;
  std::size_t booked = 0;
  for (const json& entry : *listed) booked += entry.value("clientReference", json()) == queued.operation_id ? 1 : 0;
  EXPECT_EQ(booked, 1u);
}

TEST_F(OperationalMutation, RefusedReservationBecomesAConflictToRetryOrDiscard) {
  cloud_.fail_with_status("POST", kReservations, 409,
                          json{{"code", "ROOM_NOT_AVAILABLE"}, {"message", "Room 101 is no longer available."}}.dump(),
                          2);
  const MutationResult refused = submit_ok(cloud(), reservation());
  EXPECT_EQ(refused.state, SubmissionState::Conflict);
  EXPECT_TRUE(refused.data.is_null());
  EXPECT_EQ(refused.message, "Room 101 is no longer available.");
  auto conflicted = row(refused.operation_id);
  ASSERT_TRUE(conflicted);
  EXPECT_EQ(conflicted->status, "CONFLICT");
  EXPECT_EQ(conflicted->attempts, 1);
  EXPECT_EQ(conflicted->last_error_code, "ROOM_NOT_AVAILABLE");

  // Retried, it goes out with the next replay and is taken.
  ASSERT_TRUE(database::retry_conflicted_operation(db(), refused.operation_id));
  EXPECT_EQ(row(refused.operation_id)->status, "PENDING");
  const MutationResult discarded = submit_ok(cloud(), reservation());
  EXPECT_EQ(discarded.state, SubmissionState::Conflict);
  const auto left = sync();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].operation_id, discarded.operation_id);
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, refused.operation_id), 2u);

  // Discarded, it is gone and never sent again.
  ASSERT_TRUE(database::discard_conflicted_operation(db(), discarded.operation_id));
  EXPECT_TRUE(outbox().empty());
  EXPECT_TRUE(sync().empty());
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, discarded.operation_id), 1u);
}

TEST_F(OperationalMutation, ARefusalWithoutACodeIsAConflictAndAnUnreadableSuccessStaysQueued) {
  cloud_.fail_with_status("POST", testing::api_path("assets/check-in"), 409, "{}");
  const MutationResult plain =
      submit_ok(cloud(), {OperationalMutationKind::AssetCheckIn, "QR-1", json{{"qrCode", "QR-1"}}});
  EXPECT_EQ(plain.state, SubmissionState::Conflict);
  EXPECT_EQ(plain.message, "The cloud request could not be completed.");
  EXPECT_EQ(row(plain.operation_id)->last_error_code, "DESKTOP_API_REQUEST_FAILED");

  // A 200 that is not the cloud's JSON (a captive portal's page, nothing
  // done): the change waits under its reference, which replaces whatever
  // the page put there unless it is a UUID of its own.
  cloud_.script("POST", testing::api_path("staff/attendance"),
                testing::ScriptedAnswer{testing::ScriptedAnswer::Kind::Reply, 200, "not json"});
  const json attendance = {
      {"employeeId", "emp-3"}, {"workDate", "2026-12-17"}, {"status", "ABSENT"}, {"clientReference", "kept"}};
  const MutationResult waiting =
      submit_ok(cloud(), {OperationalMutationKind::AttendanceRecord, "emp-3-2026-12-17", attendance});
  EXPECT_EQ(waiting.state, SubmissionState::Queued);
  EXPECT_EQ(waiting.message, "Saved locally and waiting to sync.");
  EXPECT_TRUE(waiting.data.is_null());
  ASSERT_TRUE(row(waiting.operation_id));
  EXPECT_EQ(row(waiting.operation_id)->status, "PENDING");
  json expected = attendance;
  expected["clientReference"] = waiting.operation_id;
  EXPECT_EQ(common::read_json(row(waiting.operation_id)->payload.text()).value(), expected);

  // The replay sends it under the same reference, and the cloud has it once.
  sync();
  EXPECT_FALSE(row(waiting.operation_id));
  const auto sent = cloud_.requests_to("POST", testing::api_path("staff/attendance"));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(json::parse(sent[0].body), expected);
  EXPECT_EQ(sent[1].body, sent[0].body);
}

// A gateway answering 5xx, or no answer after sending, leaves unknown whether
// the cloud took the change: it stays queued under its reference, and the
// form pressed again with the same reference (the page passes the earlier
// result's operation id) cannot make a second one.
TEST_F(OperationalMutation, AReservationAndAStockMovementAnswered503ArePressedAgainAndRetriedIntoOneEach) {
  const json movement = {{"storeId", "store-1"}, {"productId", "prod-2"}, {"movementType", "WASTAGE"},
                         {"quantity", 3},        {"unitCost", 0},         {"referenceType", "DESKTOP_OPERATION"},
                         {"referenceId", "DESKTOP-1"}};
  struct Kind {
    const char* label;
    OperationalMutationInput input;
    std::string route;
  };
  const Kind kinds[] = {
      {"reservation", reservation(), kReservations},
      {"stock movement", {OperationalMutationKind::InventoryMovement, "store-1-prod-2", movement},
       testing::api_path("inventory/movements")},
  };
  std::vector<std::string> references;
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.label);
    cloud_.fail_with_status("POST", kind.route, 503,
                            R"({"code":"SERVICE_UNAVAILABLE","message":"The service is temporarily unavailable."})");
    const MutationResult first = submit_ok(cloud(), kind.input);
    EXPECT_EQ(first.state, SubmissionState::Queued);
    EXPECT_EQ(first.message, "Saved locally and waiting to sync.");
    EXPECT_TRUE(first.data.is_null());
    ASSERT_TRUE(row(first.operation_id));
    EXPECT_EQ(row(first.operation_id)->status, "PENDING");
    EXPECT_EQ(row(first.operation_id)->attempts, 0);

    // Pressed again as it stood: the cloud takes it under the first reference.
    OperationalMutationInput again = kind.input;
    again.payload["clientReference"] = first.operation_id;
    const MutationResult second = submit_ok(cloud(), again);
    EXPECT_EQ(second.state, SubmissionState::Synced);
    EXPECT_NE(second.operation_id, first.operation_id);
    EXPECT_EQ(second.data["clientReference"], first.operation_id);
    references.push_back(first.operation_id);
  }

  // "Retry mine": the user's conflicts go back to the queue (there are none)
  // and a run sends what is queued.
  for (const auto& operation : outbox()) {
    if (operation.status == "CONFLICT") {
      ASSERT_TRUE(database::retry_conflicted_operation(db(), operation.operation_id));
    }
  }
  EXPECT_TRUE(sync().empty());

  cloud_.with_hotel([&](testing::HotelModel& hotel) {
    std::size_t reservations = 0;
    for (const auto& reservation : hotel.reservations) reservations += reservation.client_reference == references[0];
    std::size_t movements = 0;
    for (const auto& entry : hotel.movements) movements += entry.client_reference == references[1];
    EXPECT_EQ(reservations, 1u);
    EXPECT_EQ(movements, 1u);
  });
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, references[0]), 3u);
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, references[1]), 3u);
}

// A reference is the page's only when it is one the workstation could have
// drawn; anything else is replaced by the operation id as before.
TEST_F(OperationalMutation, OnlyAUuidIsKeptAsThePagesOwnReference) {
  const std::string own = common::new_uuid_v4().value();
  const std::pair<json, bool> cases[] = {
      {own, true}, {"page-chose-this", false}, {json(7), false}, {json(nullptr), false}};
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(given.dump());
    OperationalMutationInput input = reservation();
    input.payload["clientReference"] = given;
    const MutationResult queued = submit_ok(offline(), input);
    ASSERT_EQ(queued.state, SubmissionState::Queued);
    const json stored = common::read_json(row(queued.operation_id)->payload.text()).value();
    EXPECT_EQ(stored["clientReference"], kept ? given : json(queued.operation_id));
  }
}

// The address is the request's to check: the change is queued first, and an
// address no request may use is a refusal kept beside it as a conflict.
TEST_F(OperationalMutation, AnUnusableBaseAddressIsQueuedAndBecomesAConflict) {
  struct Case {
    std::string_view address;
    std::string code;
    std::string message;
  };
  const Case cases[] = {
      {"not a url", "DESKTOP_API_INVALID", "The desktop cloud address is invalid."},
      {"http://cloud.example/api/v1", "DESKTOP_API_INSECURE", "The cloud connection must use HTTPS."},
      {"ftp://127.0.0.1/api/v1", "DESKTOP_API_INSECURE", "The cloud connection must use HTTPS."},
  };
  for (const Case& c : cases) {
    const MutationResult refused = submit_ok(at(c.address), reservation());
    EXPECT_EQ(refused.state, SubmissionState::Conflict) << c.address;
    EXPECT_EQ(refused.message, c.message) << c.address;
    const auto conflicted = row(refused.operation_id);
    ASSERT_TRUE(conflicted) << c.address;
    EXPECT_EQ(conflicted->status, "CONFLICT");
    EXPECT_EQ(conflicted->last_error_code, c.code);
  }
  EXPECT_TRUE(data_requests().empty());

  // Without the permission, or signed out, the address is never looked at.
  grant({"reservations.view"});
  EXPECT_EQ(submit_operational_mutation(at("not a url"), reservation()).error().code, "DESKTOP_PERMISSION_DENIED");
  ASSERT_TRUE(database::clear_session_profile(db()));
  EXPECT_EQ(submit_operational_mutation(at("not a url"), reservation()).error().code, "DESKTOP_AUTH_REQUIRED");
  EXPECT_EQ(outbox().size(), std::size(cases));
}

// The store failing around the request: the command fails with the store's
// message, and a row that reached the outbox stays PENDING for the replay.
TEST_F(OperationalMutation, StoreFailuresAroundTheRequestAreLocalErrors) {
  struct Case {
    const char* label;
    const char* trigger;  // makes one store step fail
    bool cloud_refuses;
    std::string message;
    std::size_t posts;     // requests that reached the cloud
    bool row_left_pending;
  };
  const Case cases[] = {
      {"queueing fails", "BEFORE INSERT ON sync_outbox", false, "The pending operation could not be saved.", 0, false},
      {"clearing after the cloud took it fails", "BEFORE DELETE ON sync_outbox", false,
       "The synchronized operation could not be cleared.", 1, true},
      {"recording the refusal fails", "BEFORE INSERT ON sync_conflicts", true, "The conflict could not be recorded.", 1,
       true},
  };
  testing::TestConnection side = testing::connect(folder_.path() / "vardeliqo-desktop.sqlite3");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    cloud_.clear_log();
    if (c.cloud_refuses) {
      cloud_.fail_with_status("POST", kReservations, 409,
                              json{{"code", "ROOM_NOT_AVAILABLE"}, {"message", "Room 101 is taken."}}.dump());
    }
    testing::exec(side.get(), std::string("CREATE TRIGGER fail_step ") + c.trigger +
                                  " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto failed = submit_operational_mutation(cloud(), reservation());
    testing::exec(side.get(), "DROP TRIGGER fail_step");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), auth::local_error(c.message));
    EXPECT_EQ(data_requests().size(), c.posts);
    const auto rows = outbox();
    if (c.row_left_pending) {
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].status, "PENDING");
      testing::exec(side.get(), "DELETE FROM sync_outbox");
    } else {
      EXPECT_TRUE(rows.empty());
    }
  }
}

TEST_F(OperationalMutation, InputAndPermissionChecksWriteNothing) {
  struct Case {
    const char* label;
    OperationalMutationInput input;
    std::vector<std::string> permissions;
    auth::DesktopAuthError error;
  };
  const auth::DesktopAuthError incomplete{"DESKTOP_OPERATION_INVALID", "The local operation is incomplete."};
  const auth::DesktopAuthError denied{"DESKTOP_PERMISSION_DENIED", "This account cannot perform that operation."};
  const std::vector<Case> cases = {
      {"empty identifier", {OperationalMutationKind::AssetCheckOut, "", json::object()}, {"assets.manage"}, incomplete},
      {"array payload", {OperationalMutationKind::AssetCheckOut, "QR", json::array()}, {"assets.manage"}, incomplete},
      {"text payload", {OperationalMutationKind::AssetCheckOut, "QR", "x"}, {"assets.manage"}, incomplete},
      {"adjustment in needs receive",
       {OperationalMutationKind::InventoryMovement, "s-p", {{"movementType", "ADJUSTMENT_IN"}}},
       {"inventory.adjust"},
       denied},
      {"adjustment out needs adjust",
       {OperationalMutationKind::InventoryMovement, "s-p", {{"movementType", "ADJUSTMENT_OUT"}}},
       {"inventory.receive", "inventory.issue"},
       denied},
      {"reservation", {OperationalMutationKind::ReservationCreate, "r", json::object()}, {"reservations.view"}, denied},
  };
  for (const Case& c : cases) {
    grant(c.permissions);
    auto refused = submit_operational_mutation(cloud(), c.input);
    ASSERT_FALSE(refused) << c.label;
    EXPECT_EQ(refused.error(), c.error) << c.label;
  }
  EXPECT_TRUE(outbox().empty());
  EXPECT_TRUE(data_requests().empty());

  // The shape is checked before anyone needs to be signed in.
  ASSERT_TRUE(database::clear_session_profile(db()));
  auto early = submit_operational_mutation(cloud(), {OperationalMutationKind::AssetCheckIn, "QR", json::array()});
  EXPECT_EQ(early.error(), incomplete);
  auto unsigned_in =
      submit_operational_mutation(cloud(), {OperationalMutationKind::AssetCheckIn, "QR", json::object()});
  EXPECT_EQ(unsigned_in.error(), (auth::DesktopAuthError{"DESKTOP_AUTH_REQUIRED", "Sign in first."}));
}

TEST_F(OperationalMutation, BlankIdentifierAndStockMovementAreKeptAsGiven) {
  grant({"inventory.receive"});
  const json movement = {
      {"storeId", "store-1"}, {"productId", "prod-2"}, {"movementType", "ADJUSTMENT_IN"}, {"quantity", 3}};
  const MutationResult queued = submit_ok(offline(), {OperationalMutationKind::InventoryMovement, "   ", movement});
  EXPECT_EQ(queued.state, SubmissionState::Queued);
  const auto pending = row(queued.operation_id);
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->aggregate_id, "   ");
  json expected = movement;
  expected["clientReference"] = queued.operation_id;
  EXPECT_EQ(common::read_json(pending->payload.text()).value(), expected);
}

}  // namespace
}  // namespace korvane::operations
