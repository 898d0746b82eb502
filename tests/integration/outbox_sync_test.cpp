// The outbox replay against the fake cloud over loopback, with rows queued
// through the store: order of sending, what each reply does to a row, the
// stamp, and overlapping runs.
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/dispatcher.h"
#include "auth/logout_desktop.h"
#include "auth/session_vault.h"
#include "app/desktop_commands.h"
#include "crypto/payload_context.h"
#include "crypto/protected_value.h"
#include "database/conflict_store.h"
#include "database/desktop_status.h"
#include "database/outbox_in_flight.h"
#include "database/outbox_queue.h"
#include "pos_fixture.h"
#include "session_fixture.h"
#include "support/loopback_only.h"
#include "support/command_replies.h"
#include "support/fake_cloud/replay_routes.h"
#include "support/legacy_store_fixture.h"
#include "sync/outbox_sync.h"

namespace korvane::sync {
namespace {

using nlohmann::json;
using testing::api_path;

const std::string kRestaurantOrders = api_path("pos/RESTAURANT/orders");
const std::string kBarOrders = api_path("pos/BAR/orders");
const std::string kReservations = api_path("reservations/desktop");
const std::string kAttendance = api_path("staff/attendance");
const std::string kMovements = api_path("inventory/movements");
const std::string kCheckOut = api_path("assets/check-out");

json pos_order(std::string_view reference) {
  return {{"action", "SEND"},       {"clientReference", reference},
          {"covers", 2},            {"customerName", nullptr},
          {"items", json::array({{{"menuItemId", "item-7"}, {"notes", nullptr}, {"quantity", 2}}})},
          {"notes", nullptr},       {"orderType", "DINE_IN"},
          {"stayId", nullptr},      {"tableId", "T4"}};
}

json pos_payload(std::string_view outlet, std::string_view reference) {
  return {{"order", pos_order(reference)}, {"outlet", outlet}};
}

json reservation_payload(std::string_view reference) {
  return {{"adults", 2},
          {"arrivalDate", "2026-12-20"},
          {"children", 0},
          {"clientReference", reference},
          {"departureDate", "2026-12-22"},
          {"depositRequired", false},
          {"guest", {{"firstName", "Ada"}, {"lastName", "Byron"}}},
          {"rooms", json::array({{{"adults", 2}, {"children", 0}, {"nightlyRate", 120.0}, {"roomId", "room-101"}}})}};
}

json attendance_payload() {
  return {{"clockInAt", "2026-12-17T08:00:00Z"}, {"employeeId", "emp-3"}, {"status", "PRESENT"},
          {"workDate", "2026-12-17"}};
}

json movement_payload(std::string_view reference) {
  return {{"clientReference", reference}, {"movementType", "WASTAGE"}, {"productId", "prod-2"},
          {"quantity", 3},                {"referenceId", "DESKTOP-1"}, {"referenceType", "DESKTOP_OPERATION"},
          {"storeId", "store-1"},         {"unitCost", 0}};
}

class OutboxSync : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    sign_in();
    cloud_.clear_log();
  }

  // Queued by the signed-in manager unless told whose it is.
  void queue(std::string_view operation_id, std::string_view operation_type, const json& payload,
             std::string_view user_id = testing::kManagerId) {
    const std::string_view aggregate_type = operation_type == kPosOrderCreate ? "POS_ORDER" : operation_type;
    const database::NewOutboxOperation operation{
        operation_id, testing::kSamplePropertyId, user_id, aggregate_type, "aggregate-1", operation_type, payload};
    auto queued = database::enqueue_operation(db(), operation);
    ASSERT_TRUE(queued) << queued.error();
  }
  void queue_pos(std::string_view operation_id, std::string_view outlet, std::string_view reference) {
    queue(operation_id, kPosOrderCreate, pos_payload(outlet, reference));
  }

  std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> run() {
    return sync_desktop_outbox(db(), vault(), testing::api_base(base_url()));
  }
  std::vector<OutboxOperation> run_ok() {
    auto answered = run();
    EXPECT_TRUE(answered) << answered.error().code << " " << answered.error().message;
    return answered ? *answered : std::vector<OutboxOperation>{};
  }

  std::vector<OutboxOperation> outbox() {
    auto listed = database::list_outbox(db());
    EXPECT_TRUE(listed) << listed.error();
    return listed ? *listed : std::vector<OutboxOperation>{};
  }
  std::optional<OutboxOperation> row(std::string_view operation_id) {
    for (OutboxOperation& operation : outbox()) {
      if (operation.operation_id == operation_id) return operation;
    }
    return std::nullopt;
  }
  std::optional<database::LocalSessionProfile> profile_now() { return database::load_session_profile(db()).value(); }
  std::optional<std::string> last_sync() { return database::read_desktop_status(db()).value().last_successful_sync_at; }

  // The data requests that reached the cloud, in the order they arrived.
  std::vector<testing::RecordedRequest> replayed() {
    std::vector<testing::RecordedRequest> found;
    for (auto& request : cloud_.requests()) {
      if (!request.path.starts_with(api_path("auth/"))) found.push_back(std::move(request));
    }
    return found;
  }

  testing::TestConnection inspector() { return testing::connect(folder_.path() / "vardeliqo-desktop.sqlite3"); }
};

std::vector<std::string> ids_of(const std::vector<OutboxOperation>& operations) {
  std::vector<std::string> ids;
  for (const auto& operation : operations) ids.push_back(operation.operation_id);
  return ids;
}

TEST_F(OutboxSync, ARowInFlightIsSkippedAndSentByTheNextRunOnceTheMarkIsGone) {
  queue_pos("op-own", "BAR", "DESKTOP-OWN");
  queue_pos("op-other", "RESTAURANT", "DESKTOP-OTHER");
  {
    // A command is sending its own freshly queued row right now.
    auto mark = database::mark_in_flight("op-own");
    ASSERT_TRUE(mark);
    EXPECT_FALSE(database::mark_in_flight("op-own")) << "one sender per row";
    EXPECT_EQ(ids_of(run_ok()), (std::vector<std::string>{"op-own"}));
    ASSERT_EQ(replayed().size(), 1u);
    EXPECT_EQ(replayed()[0].path, kRestaurantOrders);
    // Nothing of the mark is in the store: the row is as it was queued.
    const auto own = row("op-own");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->status, "PENDING");
    EXPECT_EQ(own->attempts, 0);
  }
  // The mark lives in memory only: once it is gone (the command ended, or
  // its process died before settling the row) the next run sends the row.
  EXPECT_FALSE(database::is_in_flight("op-own"));
  EXPECT_TRUE(run_ok().empty());
  ASSERT_EQ(replayed().size(), 2u);
  EXPECT_EQ(replayed()[1].path, kBarOrders);
}

TEST_F(OutboxSync, ARowSettledAfterTheRunListedItIsNotSentAgain) {
  queue_pos("op-first", "RESTAURANT", "DESKTOP-1");
  queue_pos("op-own", "BAR", "DESKTOP-OWN");
  // While the run sends the first row, the command that held "op-own" gets
  // its reply and settles the row: the run, which listed it before, reads it
  // again under its own mark and leaves it.
  std::vector<std::string> sent;
  auto answered = replay_outbox(db(), testing::kManagerId, [&](const ReplayRequest& request) -> std::expected<void, auth::DesktopAuthError> {
    sent.push_back(request.path);
    if (request.path == "pos/RESTAURANT/orders") {
      EXPECT_TRUE(database::clear_synchronized_operation(db(), "op-own"));
    }
    return {};
  });
  ASSERT_TRUE(answered) << answered.error().message;
  EXPECT_EQ(sent, (std::vector<std::string>{"pos/RESTAURANT/orders"}));
  EXPECT_TRUE(answered->empty());
}

TEST_F(OutboxSync, PosOrdersGoFirstThenOperationalChangesEachInTheOrderQueued) {
  queue("res-1", "RESERVATION_CREATE", reservation_payload("ref-res-1"));
  queue("att-1", "ATTENDANCE_RECORD", attendance_payload());
  queue_pos("pos-1", "RESTAURANT", "DESKTOP-pos-1");
  queue("mov-1", "INVENTORY_MOVEMENT", movement_payload("ref-mov-1"));
  queue_pos("pos-2", "BAR", "DESKTOP-pos-2");
  queue("res-2", "RESERVATION_CREATE", reservation_payload("ref-res-2"));
  ASSERT_TRUE(database::record_conflict(db(), "res-2", "EARLIER", "Refused before."));
  queue("other-1", "SOMETHING_ELSE", json{{"x", 1}});
  ASSERT_FALSE(last_sync());

  const auto left = run_ok();

  const auto requests = replayed();
  std::vector<std::string> paths;
  for (const auto& request : requests) paths.push_back(request.method + " " + request.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"POST " + kRestaurantOrders, "POST " + kBarOrders, "POST " + kReservations,
                                             "POST " + kAttendance, "POST " + kMovements}));
  ASSERT_EQ(requests.size(), 5u);
  // An order goes without its outlet wrapper; an operational change whole.
  EXPECT_EQ(json::parse(requests[0].body), pos_order("DESKTOP-pos-1"));
  EXPECT_EQ(json::parse(requests[2].body), reservation_payload("ref-res-1"));
  EXPECT_EQ(requests[0].content_type, "application/json");

  // The conflict and the unknown kind are never sent and stay.
  EXPECT_EQ(ids_of(left), (std::vector<std::string>{"res-2", "other-1"}));
  EXPECT_EQ(ids_of(outbox()), ids_of(left));
  EXPECT_TRUE(last_sync());
}

TEST_F(OutboxSync, AnUnreachableCloudStopsEachPhaseAtItsFirstRowAndTheRunIsStillStamped) {
  queue_pos("pos-1", "RESTAURANT", "DESKTOP-pos-1");
  queue_pos("pos-2", "BAR", "DESKTOP-pos-2");
  queue("res-1", "RESERVATION_CREATE", reservation_payload("ref-res-1"));
  queue("att-1", "ATTENDANCE_RECORD", attendance_payload());
  const auto before = outbox();
  cloud_.close_connection("POST", kRestaurantOrders);
  cloud_.close_connection("POST", kReservations);

  const auto left = run_ok();

  EXPECT_EQ(cloud_.count("POST", kRestaurantOrders), 1u);
  EXPECT_EQ(cloud_.count("POST", kBarOrders), 0u);
  EXPECT_EQ(cloud_.count("POST", kReservations), 1u);
  EXPECT_EQ(cloud_.count("POST", kAttendance), 0u);
  EXPECT_EQ(left, before);  // every row still PENDING, nothing counted as an attempt
  EXPECT_TRUE(last_sync());

  // Back online, the next run sends them all.
  EXPECT_TRUE(run_ok().empty());
  EXPECT_TRUE(outbox().empty());
}

TEST_F(OutboxSync, EachReplySettlesTheRowByItsPhase) {
  // What becomes of the row: it leaves the outbox, it stays queued for the
  // next run (the cloud may hold it), or it waits for the user as a conflict.
  enum class Fate { Leaves, StaysPending, Conflict };
  struct Case {
    const char* label;
    std::string_view operation_type;
    std::string route;
    int status;
    std::string body;
    Fate fate;
    std::string code;  // of the conflict, or of the failure counted on a row that stays
    std::string message;
  };
  const std::vector<Case> cases = {
      {"order already created", kPosOrderCreate, kRestaurantOrders, 409,
       R"({"code":"POS_ORDER_ALREADY_CREATED","message":"Already there."})", Fate::Leaves, "", ""},
      {"reservation told an order code", "RESERVATION_CREATE", kReservations, 409,
       R"({"code":"POS_ORDER_ALREADY_CREATED","message":"Already there."})", Fate::Conflict,
       "POS_ORDER_ALREADY_CREATED", "Already there."},
      {"reservation told an asset code", "RESERVATION_CREATE", kReservations, 409,
       R"({"code":"ASSET_ALREADY_ON_PREMISES","message":"Already in."})", Fate::Leaves, "", ""},
      {"order told an asset code", kPosOrderCreate, kRestaurantOrders, 409,
       R"({"code":"ASSET_ALREADY_OFF_PREMISES","message":"Already out."})", Fate::Conflict,
       "ASSET_ALREADY_OFF_PREMISES", "Already out."},
      {"order code in lower case", kPosOrderCreate, kRestaurantOrders, 409,
       R"({"code":"pos_order_already_created","message":"Already there."})", Fate::Conflict,
       "pos_order_already_created", "Already there."},
      {"refusal with a code", "RESERVATION_CREATE", kReservations, 409,
       R"({"code":"RESERVATION_ROOM_TAKEN","message":"Room 101 is no longer free."})", Fate::Conflict,
       "RESERVATION_ROOM_TAKEN", "Room 101 is no longer free."},
      {"refusal without a code", kPosOrderCreate, kRestaurantOrders, 422, R"({"message":"Check the items."})",
       Fate::Conflict, "DESKTOP_API_REQUEST_FAILED", "Check the items."},
      // A failing server may have committed the change before failing.
      {"order met a server failure", kPosOrderCreate, kRestaurantOrders, 500, R"({"message":"Down for maintenance."})",
       Fate::StaysPending, "DESKTOP_API_REQUEST_FAILED", ""},
      {"reservation met a gateway failure with the cloud's code", "RESERVATION_CREATE", kReservations, 503,
       R"({"code":"SERVICE_UNAVAILABLE","message":"Try later."})", Fate::StaysPending, "SERVICE_UNAVAILABLE", ""},
      // A 2xx that cannot be read may come from a captive portal or a proxy
      // that never passed the change on: it says nothing of the change.
      {"reservation answered without a body", "RESERVATION_CREATE", kReservations, 204, "", Fate::StaysPending,
       "DESKTOP_API_RESPONSE_INVALID", ""},
      {"order answered with a page", kPosOrderCreate, kRestaurantOrders, 200, "<html>", Fate::StaysPending,
       "DESKTOP_API_RESPONSE_INVALID", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string id = "op-" + std::to_string(++n);
    const std::string reference = "DESKTOP-ref-" + std::to_string(n);
    if (c.operation_type == kPosOrderCreate) {
      queue_pos(id, "RESTAURANT", reference);
    } else {
      queue(id, c.operation_type, reservation_payload(reference));
    }
    cloud_.fail_with_status("POST", c.route, c.status, c.body);

    run_ok();

    EXPECT_EQ(testing::requests_with_client_reference(cloud_, reference), 1u);
    const auto left = row(id);
    if (c.fate == Fate::Leaves) {
      EXPECT_FALSE(left);
      continue;
    }
    ASSERT_TRUE(left);
    if (c.fate == Fate::StaysPending) {
      EXPECT_EQ(left->status, "PENDING");
      EXPECT_EQ(left->attempts, 1);
      EXPECT_EQ(left->last_error_code, c.code);
      // The next run repeats it under the same reference and settles it.
      run_ok();
      EXPECT_FALSE(row(id));
      EXPECT_EQ(testing::requests_with_client_reference(cloud_, reference), 2u);
      continue;
    }
    EXPECT_EQ(left->status, "CONFLICT");
    EXPECT_EQ(left->attempts, 1);
    EXPECT_EQ(left->last_error_code, c.code);
    auto db = inspector();
    const auto sealed = testing::query_text(
        db.get(), "SELECT server_payload_json FROM sync_conflicts WHERE operation_id = '" + id + "'");
    ASSERT_TRUE(sealed);
    auto answer = crypto::unprotect_value(db_->key, *sealed, crypto::conflict_server_context(id));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, (json{{"message", c.message}}));
  }
}

// A 5xx or an unreadable answer is the failure of that row's own request:
// the rows after it still go in the same run, and the failing row waits,
// counted, for the next run, which repeats it under its own reference.
TEST_F(OutboxSync, ARowTheCloudFailsOnHoldsUpNoLaterRow) {
  queue_pos("pos-1", "RESTAURANT", "DESKTOP-pos-1");
  queue_pos("pos-2", "BAR", "DESKTOP-pos-2");
  queue("res-1", "RESERVATION_CREATE", reservation_payload("ref-res-1"));
  queue("mov-1", "INVENTORY_MOVEMENT", movement_payload("ref-mov-1"));
  cloud_.fail_with_status("POST", kRestaurantOrders, 503,
                          R"({"code":"SERVICE_UNAVAILABLE","message":"The service is temporarily unavailable."})");
  cloud_.fail_with_status("POST", kReservations, 502, "<html><body>Bad Gateway</body></html>");

  EXPECT_EQ(ids_of(run_ok()), (std::vector<std::string>{"pos-1", "res-1"}));
  EXPECT_EQ(cloud_.count("POST", kBarOrders), 1u);
  EXPECT_EQ(cloud_.count("POST", kMovements), 1u);
  const std::pair<const char*, const char*> failed[] = {{"pos-1", "SERVICE_UNAVAILABLE"},
                                                        {"res-1", "DESKTOP_API_REQUEST_FAILED"}};
  for (const auto& [id, code] : failed) {
    const auto left = row(id);
    ASSERT_TRUE(left) << id;
    EXPECT_EQ(left->status, "PENDING") << id;
    EXPECT_EQ(left->attempts, 1) << id;
    EXPECT_EQ(left->last_error_code, code) << id;
  }
  EXPECT_EQ(database::read_desktop_status(db()).value().conflicts, 0);
  EXPECT_TRUE(last_sync());

  EXPECT_TRUE(run_ok().empty());
  const std::pair<const char*, std::size_t> sends[] = {
      {"DESKTOP-pos-1", 2}, {"DESKTOP-pos-2", 1}, {"ref-res-1", 2}, {"ref-mov-1", 1}};
  for (const auto& [reference, times] : sends) {
    EXPECT_EQ(testing::requests_with_client_reference(cloud_, reference), times) << reference;
  }
}

// A change the cloud never answers readably is not sent for ever: after five
// runs it waits for its author as a conflict that says what is known, to be
// retried (its count starts afresh) or discarded like any other.
TEST_F(OutboxSync, AChangeTheCloudNeverConfirmsBecomesAConflictAfterFiveRuns) {
  queue("res-1", "RESERVATION_CREATE", reservation_payload("ref-res-1"));
  queue("mov-1", "INVENTORY_MOVEMENT", movement_payload("ref-mov-1"));
  cloud_.fail_with_status("POST", kReservations, 502, "<html><body>Bad Gateway</body></html>", 6);
  cloud_.fail_with_status("POST", kMovements, 200, "<html><body>Sign in to the guest Wi-Fi</body></html>", 5);

  for (int run_number = 1; run_number <= 4; ++run_number) {
    SCOPED_TRACE(run_number);
    run_ok();
    for (const char* id : {"res-1", "mov-1"}) {
      EXPECT_EQ(row(id)->status, "PENDING") << id;
      EXPECT_EQ(row(id)->attempts, run_number) << id;
    }
  }
  run_ok();
  const std::pair<const char*, const char*> limits[] = {{"res-1", "DESKTOP_API_REQUEST_FAILED"},
                                                        {"mov-1", "DESKTOP_API_RESPONSE_INVALID"}};
  for (const auto& [id, code] : limits) {
    const auto left = row(id);
    ASSERT_TRUE(left) << id;
    EXPECT_EQ(left->status, "CONFLICT") << id;
    EXPECT_EQ(left->attempts, 5) << id;
    EXPECT_EQ(left->last_error_code, code) << id;
    auto db = inspector();
    const auto sealed = testing::query_text(
        db.get(), "SELECT server_payload_json FROM sync_conflicts WHERE operation_id = '" + std::string(id) + "'");
    ASSERT_TRUE(sealed) << id;
    auto answer = crypto::unprotect_value(db_->key, *sealed, crypto::conflict_server_context(id));
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, (json{{"message", "The cloud did not confirm this change after 5 attempts. It may have been "
                                         "applied: check before retrying, or discard it."}}));
  }
  EXPECT_EQ(database::read_desktop_status(db()).value().conflicts, 2);
  run_ok();
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, "ref-res-1"), 5u) << "a conflict waits for its author";

  ASSERT_TRUE(database::discard_conflicted_operation(db(), "mov-1"));
  ASSERT_TRUE(database::retry_conflicted_operation(db(), "res-1"));
  // One more unanswered run after the retry is the first of a new count.
  run_ok();
  EXPECT_EQ(row("res-1")->status, "PENDING");
  EXPECT_EQ(row("res-1")->attempts, 6);
  EXPECT_TRUE(run_ok().empty());
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, "ref-res-1"), 7u);
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, "ref-mov-1"), 5u);
}

// A change queued by an earlier release carries no reference of its own; the
// replay sends its operation id as one, the same on every run.
TEST_F(OutboxSync, AChangeQueuedWithoutAReferenceIsRepeatedUnderItsOperationId) {
  queue("att-1", "ATTENDANCE_RECORD", attendance_payload());
  queue("out-1", "ASSET_CHECK_OUT", json{{"purpose", "REPAIR"}, {"qrCode", "ASSET-0009"}});
  cloud_.fail_after_applying("POST", kAttendance, 502);
  cloud_.fail_after_applying("POST", kCheckOut, 502);
  run_ok();
  EXPECT_TRUE(run_ok().empty());

  const auto attendance = cloud_.requests_to("POST", kAttendance);
  ASSERT_EQ(attendance.size(), 2u);
  json expected = attendance_payload();
  expected["clientReference"] = "att-1";
  EXPECT_EQ(json::parse(attendance[0].body), expected);
  EXPECT_EQ(attendance[1].body, attendance[0].body);
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, "out-1"), 2u);
  cloud_.with_hotel([](testing::HotelModel& hotel) {
    std::size_t moves = 0;
    for (const auto& move : hotel.asset_movements) moves += move.client_reference == "out-1" ? 1 : 0;
    EXPECT_EQ(moves, 1u);
  });
}

TEST_F(OutboxSync, ARefusalAfterARetryCountsASecondAttempt) {
  queue("res-1", "RESERVATION_CREATE", reservation_payload("ref-res-1"));
  const std::string refusal = R"({"code":"RESERVATION_ROOM_TAKEN","message":"Room 101 is no longer free."})";
  cloud_.fail_with_status("POST", kReservations, 409, refusal);
  run_ok();
  ASSERT_TRUE(row("res-1"));
  EXPECT_EQ(row("res-1")->attempts, 1);

  // A conflict is not sent again until the user retries it.
  run_ok();
  EXPECT_EQ(cloud_.count("POST", kReservations), 1u);

  ASSERT_TRUE(database::retry_conflicted_operation(db(), "res-1"));
  EXPECT_EQ(row("res-1")->status, "PENDING");
  cloud_.fail_with_status("POST", kReservations, 409, refusal);
  run_ok();
  EXPECT_EQ(row("res-1")->status, "CONFLICT");
  EXPECT_EQ(row("res-1")->attempts, 2);
  EXPECT_EQ(row("res-1")->last_error_code, "RESERVATION_ROOM_TAKEN");

  ASSERT_TRUE(database::retry_conflicted_operation(db(), "res-1"));
  EXPECT_TRUE(run_ok().empty());
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, "ref-res-1"), 3u);
}

TEST_F(OutboxSync, APosOrderWithoutATextOutletOrAnOrderIsSkippedOnEveryRun) {
  queue("bad-outlet", kPosOrderCreate, json{{"order", json::object()}, {"outlet", 5}});
  queue("no-outlet", kPosOrderCreate, json{{"order", pos_order("DESKTOP-no-outlet")}});
  queue("no-order", kPosOrderCreate, json{{"outlet", "BAR"}});
  queue_pos("good", "BAR", "DESKTOP-good");

  for (int run_number = 1; run_number <= 2; ++run_number) {
    SCOPED_TRACE(run_number);
    const auto left = run_ok();
    EXPECT_EQ(ids_of(left), (std::vector<std::string>{"bad-outlet", "no-outlet", "no-order"}));
    for (const auto& operation : left) {
      EXPECT_EQ(operation.status, "PENDING");
      EXPECT_EQ(operation.attempts, 0);
    }
  }
  EXPECT_EQ(replayed().size(), 1u);
  EXPECT_EQ(cloud_.count("POST", kBarOrders), 1u);
}

TEST_F(OutboxSync, AnOrderTheCloudAlreadyHoldsLeavesTheOutboxWithoutASecondOrder) {
  // The same order queued twice (two offline submissions of one reference).
  queue_pos("pos-1", "BAR", "DESKTOP-same");
  queue_pos("pos-2", "BAR", "DESKTOP-same");
  queue("out-1", "ASSET_CHECK_OUT", json{{"purpose", "Repair"}, {"qrCode", "ASSET-0009"}});
  queue("out-2", "ASSET_CHECK_OUT", json{{"purpose", "Repair"}, {"qrCode", "ASSET-0009"}});

  EXPECT_TRUE(run_ok().empty());
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, "DESKTOP-same"), 2u);
  EXPECT_EQ(cloud_.count("POST", kCheckOut), 2u);
}

TEST_F(OutboxSync, AFailedStampFailsTheRunAfterTheRowsWereSent) {
  queue_pos("pos-1", "BAR", "DESKTOP-pos-1");
  auto db = inspector();
  testing::exec(db.get(),
                "CREATE TRIGGER refuse_stamp BEFORE UPDATE ON sync_state BEGIN SELECT RAISE(ABORT, 'no'); END");

  const auto answered = run();
  ASSERT_FALSE(answered);
  EXPECT_EQ(answered.error(), auth::local_error("The synchronization time could not be saved."));
  EXPECT_TRUE(outbox().empty());
  EXPECT_FALSE(last_sync());
}

// The mend of overlapping triggers (timer, "online" event, panel buttons):
// a second run waits for the first, so a row in flight is not sent again.
TEST_F(OutboxSync, SerialisedRunsNeverSendOneRowTwice) {
  queue_pos("pos-1", "RESTAURANT", "DESKTOP-pos-1");
  queue("res-1", "RESERVATION_CREATE", reservation_payload("ref-res-1"));
  queue("mov-1", "INVENTORY_MOVEMENT", movement_payload("ref-mov-1"));
  cloud_.hold("POST", kRestaurantOrders);

  std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> first;
  std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> second;
  std::thread first_run([&] { first = run(); });
  const bool first_in_flight = cloud_.wait_for_held("POST", kRestaurantOrders, 1, std::chrono::seconds(30));
  std::thread second_run([&] { second = run(); });
  // Room for the second run to reach the cloud, were it not held back.
  const bool second_in_flight = cloud_.wait_for_held("POST", kRestaurantOrders, 2, std::chrono::milliseconds(700));
  cloud_.release("POST", kRestaurantOrders);
  first_run.join();
  second_run.join();

  EXPECT_TRUE(first_in_flight);
  EXPECT_FALSE(second_in_flight);
  ASSERT_TRUE(first) << first.error().code;
  ASSERT_TRUE(second) << second.error().code;
  EXPECT_TRUE(first->empty());
  EXPECT_TRUE(second->empty());
  for (const char* reference : {"DESKTOP-pos-1", "ref-res-1", "ref-mov-1"}) {
    EXPECT_EQ(testing::requests_with_client_reference(cloud_, reference), 1u) << reference;
  }
}

TEST_F(OutboxSync, EachUsersWorkIsSentOnlyUnderTheirOwnSession) {
  queue_pos("manager-order", "BAR", "DESKTOP-manager-order");
  queue("manager-booking", "RESERVATION_CREATE", reservation_payload("ref-manager-booking"));
  queue("desk-booking", "RESERVATION_CREATE", reservation_payload("ref-desk-booking"), testing::kFrontDeskId);
  const auto managers_rows = [&] {
    std::vector<OutboxOperation> rows = outbox();
    std::erase_if(rows, [](const OutboxOperation& row) { return row.operation_id == "desk-booking"; });
    return rows;
  }();

  // The receptionist signs in while the manager's work is still queued.
  sign_in(testing::kFrontDeskEmail, testing::kFrontDeskPassword);
  cloud_.clear_log();
  EXPECT_TRUE(run_ok().empty()) << "the reply lists the receptionist's own rows only";
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, "ref-desk-booking"), 1u);
  EXPECT_EQ(replayed().size(), 1u) << "nothing of the manager's went under the receptionist's session";
  EXPECT_EQ(outbox(), managers_rows) << "the manager's rows wait as they were queued";

  // The manager's own sign-in sends them.
  sign_in();
  cloud_.clear_log();
  EXPECT_TRUE(run_ok().empty());
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, "DESKTOP-manager-order"), 1u);
  EXPECT_EQ(testing::requests_with_client_reference(cloud_, "ref-manager-booking"), 1u);
  EXPECT_EQ(replayed().size(), 2u);
  EXPECT_TRUE(outbox().empty());
}

TEST_F(OutboxSync, ARunEndsWhenAnotherUserSignsInWhileItSends) {
  queue_pos("pos-1", "RESTAURANT", "DESKTOP-pos-1");
  queue_pos("pos-2", "BAR", "DESKTOP-pos-2");
  std::vector<std::string> sent;
  auto answered = replay_outbox(db(), testing::kManagerId, [&](const ReplayRequest& request) -> std::expected<void, auth::DesktopAuthError> {
    sent.push_back(request.path);
    // The manager signs out and the receptionist signs in during the request.
    auto profile = *profile_now();
    profile.user_id = testing::kFrontDeskId;
    EXPECT_TRUE(database::save_session_profile(db(), profile));
    return {};
  });
  ASSERT_FALSE(answered);
  EXPECT_EQ(answered.error().code, "DESKTOP_AUTH_REQUIRED");
  EXPECT_EQ(sent, (std::vector<std::string>{"pos/RESTAURANT/orders"}));
  EXPECT_EQ(ids_of(outbox()), (std::vector<std::string>{"pos-2"}));
  EXPECT_EQ(row("pos-2")->status, "PENDING");
  EXPECT_FALSE(last_sync());
}

// The user signs out while a row is at the cloud, whose answer then needs a
// session to be read (a 401, and no refresh token left): the run ends there,
// and neither that row nor any later one is sent, refused or counted.
TEST_F(OutboxSync, ASignOutWhileARowIsOutEndsTheRunAndLeavesEveryRowAsItWas) {
  queue_pos("pos-1", "RESTAURANT", "DESKTOP-pos-1");
  queue_pos("pos-2", "BAR", "DESKTOP-pos-2");
  queue("res-1", "RESERVATION_CREATE", reservation_payload("ref-res-1"));
  const auto before = outbox();
  cloud_.hold("POST", kRestaurantOrders);
  std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> answered;
  std::thread running([&] { answered = run(); });
  const bool held = cloud_.wait_for_held("POST", kRestaurantOrders, 1, std::chrono::seconds(30));
  cloud_.expire_access_tokens();
  const auto signed_out = auth::logout_desktop(db(), vault(), nullptr);
  cloud_.release("POST", kRestaurantOrders);
  running.join();

  ASSERT_TRUE(held);
  ASSERT_TRUE(signed_out) << signed_out.error().message;
  ASSERT_FALSE(answered);
  EXPECT_EQ(answered.error().code, "DESKTOP_AUTH_REQUIRED");
  EXPECT_EQ(outbox(), before);
  EXPECT_EQ(cloud_.count("POST", kBarOrders), 0u);
  EXPECT_EQ(cloud_.count("POST", kReservations), 0u);
  EXPECT_EQ(database::read_desktop_status(db()).value().conflicts, 0);
  EXPECT_FALSE(last_sync());
}

// Nobody signed out, but the session cannot be refreshed (its vault entry is
// gone): each row the run reaches is refused under that code and waits for
// its author to retry it once signed in again.
TEST_F(OutboxSync, ASessionThatCannotBeRefreshedTurnsTheRowsItReachesIntoConflicts) {
  queue_pos("pos-1", "BAR", "DESKTOP-pos-1");
  queue("res-1", "RESERVATION_CREATE", reservation_payload("ref-res-1"));
  auth::set_cached_access_token(std::nullopt);
  ASSERT_TRUE(auth::delete_session_secret(vault(), device_id_));

  const auto answered = run();
  ASSERT_TRUE(answered) << answered.error().code;
  for (const OutboxOperation& operation : *answered) {
    EXPECT_EQ(operation.status, "CONFLICT") << operation.operation_id;
    EXPECT_EQ(operation.last_error_code, "DESKTOP_AUTH_REQUIRED") << operation.operation_id;
  }
  EXPECT_EQ(answered->size(), 2u);
  EXPECT_EQ(cloud_.count("POST", kBarOrders), 0u);
}

// The page's address is checked by each row's request, as any command's is:
// one no request may use turns every row the run reaches into a conflict,
// and nothing is sent.
TEST_F(OutboxSync, AnAddressNoRequestMayUseTurnsTheRowsItReachesIntoConflicts) {
  queue_pos("pos-1", "BAR", "DESKTOP-pos-1");
  queue("res-1", "RESERVATION_CREATE", reservation_payload("ref-res-1"));
  const std::pair<std::string_view, const char*> addresses[] = {{"not a url", "DESKTOP_API_INVALID"},
                                                                {"http://cloud.example/api/v1", "DESKTOP_API_INSECURE"}};
  for (const auto& [address, code] : addresses) {
    SCOPED_TRACE(address);
    auto answered = sync_desktop_outbox(db(), vault(), address);
    ASSERT_TRUE(answered) << answered.error().code;
    for (const OutboxOperation& operation : *answered) {
      EXPECT_EQ(operation.status, "CONFLICT") << operation.operation_id;
      EXPECT_EQ(operation.last_error_code, code) << operation.operation_id;
    }
    EXPECT_EQ(answered->size(), 2u);
    EXPECT_TRUE(replayed().empty());
    for (const char* id : {"pos-1", "res-1"}) ASSERT_TRUE(database::retry_conflicted_operation(db(), id));
  }
}

// ---------------------------------------------------------------------------
// Both commands as the page calls them, through the executable's table.

class SyncCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::clear_proxy_environment();
    auth::set_cached_access_token(std::nullopt);
    ASSERT_TRUE(cloud_.start());
    testing::serve_as_workstation_cloud(cloud_.base_url());
    state_.vault = std::make_unique<testing::ServiceVault>();
    auto opened = database::open_database(folder_.path() / "vardeliqo-desktop.sqlite3", *state_.vault);
    ASSERT_TRUE(opened) << opened.error();
    state_.database = std::move(*opened);
  }
  void TearDown() override {
    cloud::reset_workstation_clouds_for_testing();
    cloud_.stop();
  }

  // One asynchronous call, answered from the worker pool.
  shell::CommandReply call(std::string command, const json& args) {
    const std::size_t before = recorder_.count();
    app::CommandCall call{std::move(command), commands::CallPayload(args.dump())};
    shell::ReplySink sink = recorder_.sink();
    EXPECT_TRUE(app::invoke_handler(app::Dispatcher{table_, workers_, state_}, call, sink));
    EXPECT_TRUE(recorder_.wait_for(before + 1));
    const auto replies = recorder_.replies();
    return replies.size() > before ? replies[before] : shell::CommandReply{};
  }

  testing::ReplyRecorder recorder_;
  testing::TempFolder folder_;
  testing::FakeCloud cloud_;
  commands::AppState state_;
  const commands::CommandTable table_ = app::desktop_command_table();
  app::WorkerPool workers_{2};
};

TEST_F(SyncCommands, HealthAnswersTheRecordOrTheBareSentence) {
  const auto healthy = call("check_cloud_health", {{"apiBaseUrl", cloud_.base_url()}});
  ASSERT_TRUE(healthy.ok) << healthy.json;
  const auto record = testing::parsed(healthy);
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"state", "statusCode", "latencyMs", "message"}));
  EXPECT_EQ(record["state"], "AVAILABLE");
  EXPECT_EQ(record["statusCode"], 200);
  EXPECT_TRUE(record["latencyMs"].is_number_unsigned());
  EXPECT_EQ(record["message"], "The cloud API is available.");

  EXPECT_EQ(call("check_cloud_health", {{"apiBaseUrl", "http://cloud.example.com/api/v1"}}),
            testing::rejected_with_text("The cloud API must use HTTPS outside local development."));

  // Another cloud is not probed: nothing tells it this workstation is up.
  testing::FakeCloud other;
  ASSERT_TRUE(other.start());
  EXPECT_EQ(call("check_cloud_health", {{"apiBaseUrl", other.base_url()}}),
            testing::rejected_with_text("The configured cloud API URL is invalid."));
  EXPECT_TRUE(other.requests().empty());
  other.stop();
}

TEST_F(SyncCommands, WithoutASessionNothingIsSentOrTouched) {
  for (const char* id : {"pos-1", "pos-2"}) {
    const database::NewOutboxOperation operation{
        id, "prop-1", "user-1", "POS_ORDER", "agg", "POS_ORDER_CREATE", pos_payload("BAR", id)};
    ASSERT_TRUE(database::enqueue_operation(*state_.database, operation));
  }
  const auto before = database::list_outbox(*state_.database).value();

  // Sent under nobody's session the rows could only be refused, and their
  // author would find them turned into conflicts.
  EXPECT_EQ(call("sync_desktop_outbox", {{"apiBaseUrl", cloud_.base_url()}}),
            (shell::CommandReply{false, R"({"code":"DESKTOP_AUTH_REQUIRED","message":"Sign in first."})"}));
  EXPECT_EQ(database::list_outbox(*state_.database).value(), before);
  EXPECT_EQ(cloud_.count("POST", kBarOrders), 0u);
  EXPECT_FALSE(database::read_desktop_status(*state_.database).value().last_successful_sync_at);
}

// ---------------------------------------------------------------------------
// Exactly once, whatever the answer: every kind of queued change, submitted
// as the page submits it, meets a fault; the clerk presses again with the
// same reference (the page passes the first result's operation id, or the
// order's own reference); the replay sends what is still queued. The cloud
// holds the change exactly once, and nothing is left queued or conflicted.

using nlohmann::ordered_json;

class ExactlyOnce : public testing::PosTest {
 protected:
  void SetUp() override {
    PosTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    grant({"reservations.create", "attendance.manage", "inventory.issue", "assets.manage", "pos.create_order"});
  }

  ordered_json answered(const shell::CommandReply& reply) {
    EXPECT_TRUE(reply.ok) << reply.json;
    return reply.ok ? testing::parsed(reply) : ordered_json::object();
  }

  ordered_json mutation_args(std::string_view kind, std::string_view aggregate_id, ordered_json payload,
                             const std::string& reference) {
    if (!reference.empty()) payload["clientReference"] = reference;
    return {{"apiBaseUrl", base_url()},
            {"mutation", {{"kind", kind}, {"aggregateId", aggregate_id}, {"payload", std::move(payload)}}}};
  }

  // What the hotel holds under `reference` in `records`, by a record's reference.
  template <typename Records, typename Reference>
  static std::size_t held(const Records& records, const std::string& reference, Reference of) {
    std::size_t count = 0;
    for (const auto& record : records) count += of(record) == reference ? 1 : 0;
    return count;
  }
};

TEST_F(ExactlyOnce, EveryKindOfChangeReachesTheCloudOnceWhateverTheAnswer) {
  struct Kind {
    const char* label;
    std::string route;
    bool pos_order;
    // The page's command arguments; `reference` is empty on a first press.
    std::function<ordered_json(const std::string& reference)> args;
    // How many of the change the cloud holds under `reference`.
    std::function<std::size_t(testing::HotelModel&, const std::string& reference)> booked;
  };
  const std::vector<Kind> kinds = {
      {"reservation", kReservations, false,
       [&](const std::string& reference) {
         return mutation_args("RESERVATION_CREATE", "booking", ordered_json(reservation_payload("page")), reference);
       },
       [](testing::HotelModel& hotel, const std::string& reference) {
         return held(hotel.reservations, reference, [](const auto& r) { return r.client_reference.value_or(""); });
       }},
      {"attendance record", kAttendance, false,
       [&](const std::string& reference) {
         return mutation_args("ATTENDANCE_RECORD", "emp-5-2026-12-17",
                              {{"employeeId", "emp-5"}, {"workDate", "2026-12-17"}, {"status", "ABSENT"}}, reference);
       },
       [](testing::HotelModel& hotel, const std::string& reference) {
         // One record per employee and day; the reference names it once.
         std::size_t records = held(hotel.attendance, "emp-5/2026-12-17",
                                    [](const auto& r) { return r.employee_id + "/" + r.work_date; });
         return hotel.attendance_references.contains(reference) ? records : 0;
       }},
      {"stock movement", kMovements, false,
       [&](const std::string& reference) {
         return mutation_args("INVENTORY_MOVEMENT", "store-1-prod-2", ordered_json(movement_payload("page")), reference);
       },
       [](testing::HotelModel& hotel, const std::string& reference) {
         return held(hotel.movements, reference, [](const auto& m) { return m.client_reference.value_or(""); });
       }},
      {"asset check-out", kCheckOut, false,
       [&](const std::string& reference) {
         return mutation_args("ASSET_CHECK_OUT", "ASSET-0009", {{"qrCode", "ASSET-0009"}, {"purpose", "REPAIR"}},
                              reference);
       },
       [](testing::HotelModel& hotel, const std::string& reference) {
         return held(hotel.asset_movements, reference, [](const auto& m) { return m.client_reference; });
       }},
      {"asset check-in", api_path("assets/check-in"), false,
       [&](const std::string& reference) {
         return mutation_args("ASSET_CHECK_IN", "ASSET-0011", {{"qrCode", "ASSET-0011"}}, reference);
       },
       [](testing::HotelModel& hotel, const std::string& reference) {
         return held(hotel.asset_movements, reference, [](const auto& m) { return m.client_reference; });
       }},
      {"point-of-sale order", kBarOrders, true,
       [&](const std::string& reference) { return submit_args(order(reference)); },
       [](testing::HotelModel& hotel, const std::string& reference) {
         return held(hotel.orders, reference, [](const auto& o) { return o.client_reference; });
       }},
  };
  struct Fault {
    const char* label;
    std::function<void(testing::FakeCloud&, const std::string& route)> set;
    bool applied;  // whether the cloud made the change before its answer went wrong
  };
  const std::vector<Fault> faults = {
      {"5xx",
       [](testing::FakeCloud& cloud, const std::string& route) {
         cloud.fail_with_status("POST", route, 503, R"({"code":"SERVICE_UNAVAILABLE","message":"Try later."})");
       },
       false},
      {"unreadable 200",
       [](testing::FakeCloud& cloud, const std::string& route) {
         cloud.fail_with_status("POST", route, 200, "<html><body>Sign in to the guest Wi-Fi</body></html>");
       },
       false},
      {"applied then 502",
       [](testing::FakeCloud& cloud, const std::string& route) { cloud.fail_after_applying("POST", route, 502); },
       true},
      {"applied then closed",
       [](testing::FakeCloud& cloud, const std::string& route) { cloud.close_after_applying("POST", route); }, true},
      {"hang past the time-out",
       [](testing::FakeCloud& cloud, const std::string& route) { cloud.hang("POST", route); }, false},
  };

  for (const Kind& kind : kinds) {
    for (const Fault& fault : faults) {
      SCOPED_TRACE(std::string(kind.label) + ", " + fault.label);
      cloud_.reset_hotel();
      cloud_.clear_log();
      const std::string own_reference = kind.pos_order ? new_reference() : "";
      const auto booked = [&](const std::string& reference) {
        std::size_t count = 0;
        cloud_.with_hotel([&](testing::HotelModel& hotel) { count = kind.booked(hotel, reference); });
        return count;
      };

      fault.set(cloud_, kind.route);
      const ordered_json first = answered(call(kind.pos_order ? "submit_pos_order" : "submit_operational_mutation",
                                               kind.args(own_reference)));
      cloud_.release_hangs();
      EXPECT_EQ(first["state"], "QUEUED");
      EXPECT_EQ(first["message"], kind.pos_order ? "Order saved locally and will sync automatically."
                                                 : "Saved locally and waiting to sync.");
      const std::string reference =
          kind.pos_order ? own_reference : first.value("operationId", std::string());
      EXPECT_EQ(booked(reference), fault.applied ? 1u : 0u);
      ASSERT_EQ(outbox().size(), 1u);
      EXPECT_EQ(outbox()[0].status, "PENDING");

      // Pressed again as it stood, under the same reference.
      const ordered_json second = answered(
          call(kind.pos_order ? "submit_pos_order" : "submit_operational_mutation", kind.args(reference)));
      EXPECT_EQ(second["state"], "SYNCED") << second.dump();
      EXPECT_EQ(booked(reference), 1u);

      run_sync();
      EXPECT_TRUE(outbox().empty());
      EXPECT_EQ(conflicts(), 0);
      EXPECT_EQ(booked(reference), 1u);
      EXPECT_EQ(testing::requests_with_client_reference(cloud_, reference), 3u);
    }
  }
}

// An attendance record the cloud made before its answer was lost, then
// corrected by the clerk as a new change: the replay of the first record
// answers what it made and does not put the old status back.
TEST_F(ExactlyOnce, AReplayedAttendanceRecordDoesNotUndoALaterCorrection) {
  const auto record = [&](std::string_view status) {
    return answered(call("submit_operational_mutation",
                         mutation_args("ATTENDANCE_RECORD", "emp-5-2026-12-17",
                                       {{"employeeId", "emp-5"}, {"workDate", "2026-12-17"}, {"status", status}},
                                       "")));
  };
  cloud_.fail_after_applying("POST", kAttendance, 502);
  EXPECT_EQ(record("PRESENT")["state"], "QUEUED");
  EXPECT_EQ(record("ABSENT")["state"], "SYNCED");

  run_sync();
  EXPECT_TRUE(outbox().empty());
  cloud_.with_hotel([](testing::HotelModel& hotel) {
    std::vector<std::string> statuses;
    for (const auto& entry : hotel.attendance) {
      if (entry.employee_id == "emp-5" && entry.work_date == "2026-12-17") statuses.push_back(entry.status);
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{"ABSENT"}));
  });
}

}  // namespace
}  // namespace korvane::sync
