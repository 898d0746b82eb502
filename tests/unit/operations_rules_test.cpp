// The tables and checks of hotel operations that decide requests before any
// is made: area resources, the cached front desk a user may see, permissions
// of queued changes, front-desk paths and the checks of an action.
#include <gtest/gtest.h>

#include "operations/area_resources.h"
#include "operations/front_desk_actions.h"
#include "operations/mutation_endpoints.h"

namespace korvane::operations {
namespace {

using nlohmann::json;

// Builds a profile in which only the property and the permissions are set, so the outcomes below
// rest on the permissions passed in.
database::LocalSessionProfile holding(std::vector<std::string> permissions) {
  database::LocalSessionProfile profile;
  profile.property_id = "property-1";
  profile.permissions = std::move(permissions);
  return profile;
}

// Copies the plan's paths into a vector so that they can be compared with, and printed beside, the
// expected list.
std::vector<std::string> paths(const AreaReadPlan& plan) { return {plan.paths.begin(), plan.paths.end()}; }

// A path without a slash is its own key.
TEST(OperationsRules, ResourceKeyIsTheTextAfterTheLastSlash) {
  EXPECT_EQ(resource_key("inventory/bootstrap"), "bootstrap");
  EXPECT_EQ(resource_key("rooms"), "rooms");
  EXPECT_EQ(resource_key("assets/departments"), "departments");
}

TEST(OperationsRules, AreaRequestsFollowThePermissions) {
  struct Case {
    OperationalArea area;
    std::vector<std::string> permissions;
    bool single;
    std::vector<std::string> expected;
  };
  // The front desk is read with one bootstrap request only when the stays, reservations and rooms
  // permissions are all held; otherwise there is one request for each list the user may view.
  // Paths follow the plan's order, not that of the permissions: stays.view before rooms.view still
  // gives rooms, then stays. Names are case-sensitive, so Rooms.view grants nothing, and
  // attendance.manage doesn't stand in for staff.view. An empty list means there is nothing the
  // user may read.
  const std::vector<Case> cases = {
      {OperationalArea::FrontDesk, {"stays.view", "reservations.view", "rooms.view"}, true,
       {"stays/front-desk-bootstrap"}},
      {OperationalArea::FrontDesk, {"stays.view", "rooms.view"}, false, {"rooms", "stays"}},
      {OperationalArea::FrontDesk, {"reservations.view"}, false, {"reservations"}},
      {OperationalArea::FrontDesk, {"inventory.view", "Rooms.view"}, false, {}},
      {OperationalArea::Inventory, {"inventory.view"}, false, {"inventory/bootstrap"}},
      {OperationalArea::Attendance, {"staff.view"}, false, {"staff/bootstrap"}},
      {OperationalArea::Attendance, {"attendance.manage"}, false, {}},
      {OperationalArea::Assets, {"assets.view"}, false, {"assets", "assets/summary", "assets/departments"}},
  };
  for (const Case& c : cases) {
    const AreaReadPlan plan = plan_area_read(c.area, holding(c.permissions));
    EXPECT_EQ(plan.single, c.single) << area_name(c.area);
    EXPECT_EQ(paths(plan), c.expected) << area_name(c.area);
  }
}

TEST(OperationsRules, CachedFrontDeskShowsOnlyTheListsTheUserMaySee) {
  // json::array is spelled out because nlohmann would turn a bare brace list of string-keyed pairs
  // into an object.
  const json stored = {{"rooms", json::array({{{"id", "r1"}}})},
                       {"reservations", json::array({{{"id", "res1"}}})},
                       {"stays", json::array({{{"id", "s1"}}})},
                       {"paymentMethods", json::array({{{"id", "pm1"}}})},
                       {"guests", json::array({{{"id", "g1"}}})}};
  // With part of the permissions, the stored object is cut down to the permitted lists. Payment
  // methods stay in whatever the user holds, while guests, which has no view permission of its own
  // here, is dropped.
  EXPECT_EQ(visible_cached_data(OperationalArea::FrontDesk, stored, holding({"rooms.view"})),
            (json{{"rooms", stored["rooms"]}, {"paymentMethods", stored["paymentMethods"]}}));
  EXPECT_EQ(visible_cached_data(OperationalArea::FrontDesk, stored, holding({"stays.view", "reservations.view"})),
            (json{{"reservations", stored["reservations"]},
                  {"stays", stored["stays"]},
                  {"paymentMethods", stored["paymentMethods"]}}));
  // A user who could read the bootstrap live sees it as stored.
  EXPECT_EQ(visible_cached_data(OperationalArea::FrontDesk, stored,
                                holding({"rooms.view", "reservations.view", "stays.view"})),
            stored);
  // Cached front-desk data that isn't an object can't be filtered by member, so it yields an empty
  // object and not the stored value.
  EXPECT_EQ(visible_cached_data(OperationalArea::FrontDesk, json::array({1}), holding({"rooms.view"})),
            json::object());
  // The filter belongs to the front desk: for assets the stored data comes back whole, whatever
  // its members.
  EXPECT_EQ(visible_cached_data(OperationalArea::Assets, stored, holding({"assets.view"})), stored);
}

TEST(OperationsRules, StockMovementPermissionFollowsTheMovementType) {
  // Passing null leaves movementType out of the payload altogether, which lets one helper cover
  // the absent member as well as wrong values.
  const auto movement = [](json type) {
    json payload = {{"storeId", "s"}};
    if (!type.is_null()) payload["movementType"] = std::move(type);
    return std::string(required_mutation_permission(OperationalMutationKind::InventoryMovement, payload));
  };
  // Outgoing adjustments need their own permission, and the three types that bring stock in need
  // inventory.receive. Anything else falls back to inventory.issue, including an unknown type,
  // lower-case spelling, a number or no type at all, so the lookup gives an answer for malformed
  // payloads too.
  EXPECT_EQ(movement("ADJUSTMENT_OUT"), "inventory.adjust");
  EXPECT_EQ(movement("ADJUSTMENT_IN"), "inventory.receive");
  EXPECT_EQ(movement("OPENING_BALANCE"), "inventory.receive");
  EXPECT_EQ(movement("PURCHASE_RECEIPT"), "inventory.receive");
  EXPECT_EQ(movement("WASTAGE"), "inventory.issue");
  EXPECT_EQ(movement("adjustment_out"), "inventory.issue");
  EXPECT_EQ(movement(7), "inventory.issue");
  EXPECT_EQ(movement(nullptr), "inventory.issue");
  // Only stock movements look into the payload; a movementType on a reservation changes nothing.
  EXPECT_EQ(required_mutation_permission(OperationalMutationKind::ReservationCreate, json{{"movementType", "X"}}),
            "reservations.create");
  EXPECT_EQ(required_mutation_permission(OperationalMutationKind::AttendanceRecord, json::object()),
            "attendance.manage");
  EXPECT_EQ(required_mutation_permission(OperationalMutationKind::AssetCheckOut, json::object()), "assets.manage");
}

TEST(OperationsRules, EveryQueuedKindHasItsRowInTheReplayTable) {
  // A new queued kind has to be added to this list by hand, as the loop can't discover it.
  for (const auto kind : {OperationalMutationKind::ReservationCreate, OperationalMutationKind::AttendanceRecord,
                          OperationalMutationKind::InventoryMovement, OperationalMutationKind::AssetCheckOut,
                          OperationalMutationKind::AssetCheckIn}) {
    const sync::OperationalEndpoint& endpoint = mutation_endpoint(kind);
    EXPECT_EQ(endpoint.operation_type, mutation_kind_name(kind));
    // Comparing addresses, not contents, shows that both lookups lead to the same row, so a queued
    // change and its replay can't use different endpoints.
    EXPECT_EQ(sync::operational_endpoint(endpoint.operation_type), &endpoint);
  }
  // An operation type from outside hotel operations gives a null pointer, which callers have to
  // test before use.
  EXPECT_EQ(sync::operational_endpoint("POS_ORDER_CREATE"), nullptr);
  EXPECT_EQ(mutation_endpoint(OperationalMutationKind::AttendanceRecord).path, "staff/attendance");
}

TEST(OperationsRules, FrontDeskActionsMethodsAndPaths) {
  struct Case {
    FrontDeskActionKind kind;
    cloud::HttpMethod method;
    const char* path;
    const char* permission;
  };
  // The identifier x/y holds a slash on purpose. It must come out as x%2Fy, one path segment; left
  // as it is, it would split in two and address another resource. Rows without it, check-in and
  // check-out, have fixed paths.
  const Case cases[] = {
      {FrontDeskActionKind::CheckIn, cloud::HttpMethod::Post, "stays/check-in", "stays.check_in"},
      {FrontDeskActionKind::CheckOut, cloud::HttpMethod::Post, "stays/check-out", "stays.check_out"},
      {FrontDeskActionKind::RoomStatus, cloud::HttpMethod::Patch, "rooms/x%2Fy/status", "rooms.change_status"},
      {FrontDeskActionKind::RecordPayment, cloud::HttpMethod::Post, "stays/x%2Fy/payments", "payments.receive"},
      {FrontDeskActionKind::RecordSplitPayment, cloud::HttpMethod::Post, "stays/x%2Fy/payments/split",
       "payments.receive"},
      {FrontDeskActionKind::AddCharge, cloud::HttpMethod::Post, "stays/x%2Fy/charges", "payments.receive"},
      {FrontDeskActionKind::ExtendStay, cloud::HttpMethod::Post, "stays/x%2Fy/extend", "reservations.update"},
      {FrontDeskActionKind::TransferRoom, cloud::HttpMethod::Post, "stays/x%2Fy/transfer-room",
       "reservations.update"},
      {FrontDeskActionKind::UpdateGuest, cloud::HttpMethod::Patch, "guests/x%2Fy", "guests.update"},
      {FrontDeskActionKind::OwnerHouseTransfer, cloud::HttpMethod::Post, "stays/x%2Fy/owner-house-transfer",
       "finance.owner_house.manage"},
  };
  for (const Case& c : cases) {
    const FrontDeskAction& action = front_desk_action(c.kind);
    EXPECT_EQ(action.method, c.method) << action_kind_name(c.kind);
    EXPECT_EQ(front_desk_action_path(action, "x/y"), c.path);
    EXPECT_EQ(action.permission, c.permission);
  }
  // Check-in and check-out never put the identifier in the path, so a dot
  // identifier cannot misroute them; every other kind refuses it.
  EXPECT_EQ(front_desk_action_path(front_desk_action(FrontDeskActionKind::CheckIn), ".."), "stays/check-in");
  // Percent-encoding leaves dots alone, so .. would stay a parent-directory segment and point the
  // request elsewhere. No path is returned instead.
  EXPECT_EQ(front_desk_action_path(front_desk_action(FrontDeskActionKind::UpdateGuest), ".."), std::nullopt);
  // The escaped spelling of a single dot is refused like the dot itself.
  EXPECT_EQ(front_desk_action_path(front_desk_action(FrontDeskActionKind::AddCharge), "%2E"), std::nullopt);
  // A leading blank is encoded, not trimmed, so the identifier reaches the cloud as it was given.
  EXPECT_EQ(front_desk_action_path(front_desk_action(FrontDeskActionKind::AddCharge), " s-1"), "stays/%20s-1/charges");
}

TEST(OperationsRules, ActionChecksRefuseIncompleteInputAndUnmethodedMoney) {
  struct Case {
    const char* label;
    FrontDeskActionKind kind;
    const char* resource_id;
    json payload;
    // The expected refusal text; nullopt means that the action must be accepted.
    std::optional<std::string> message;
  };
  const std::optional<std::string> incomplete = "The front desk action is incomplete.";
  const std::optional<std::string> no_method = "Choose a payment method for the amount.";
  // Two rules are at work. The identifier must not be blank and the payload must be an object;
  // then money being taken needs a payment method that isn't blank. An amount counts when it is
  // above zero, as a number or as numeric text: 0.01 and "12.50" need a method, while 0 and "ten"
  // don't. In a split each part is looked at, so the second part without a method refuses the
  // whole. A charge takes no money and needs none.
  const std::vector<Case> cases = {
      {"blank id", FrontDeskActionKind::CheckIn, " \t ", json::object(), incomplete},
      {"null payload", FrontDeskActionKind::UpdateGuest, "g-1", nullptr, incomplete},
      {"array payload", FrontDeskActionKind::AddCharge, "s-1", json::array(), incomplete},
      {"leading blank id", FrontDeskActionKind::ExtendStay, " s-1", json::object(), std::nullopt},
      {"deposit without method", FrontDeskActionKind::CheckIn, "r-1", {{"depositAmount", 50}}, no_method},
      {"deposit as text", FrontDeskActionKind::CheckIn, "r-1", {{"depositAmount", "12.50"}}, no_method},
      {"deposit with blank method", FrontDeskActionKind::CheckIn, "r-1",
       {{"depositAmount", 5}, {"paymentMethodId", " "}}, no_method},
      {"deposit with method", FrontDeskActionKind::CheckIn, "r-1", {{"depositAmount", 5}, {"paymentMethodId", "pm"}},
       std::nullopt},
      {"zero deposit", FrontDeskActionKind::CheckIn, "r-1", {{"depositAmount", 0}}, std::nullopt},
      {"check-out payment", FrontDeskActionKind::CheckOut, "s-1", {{"paymentAmount", 0.01}}, no_method},
      {"payment", FrontDeskActionKind::RecordPayment, "s-1", {{"amount", 10}, {"paymentMethodId", nullptr}},
       no_method},
      {"payment not a number", FrontDeskActionKind::RecordPayment, "s-1", {{"amount", "ten"}}, std::nullopt},
      {"split", FrontDeskActionKind::RecordSplitPayment, "s-1",
       {{"payments", json::array({{{"amount", 5}, {"paymentMethodId", "pm"}}, {{"amount", 5}}})}}, no_method},
      {"split complete", FrontDeskActionKind::RecordSplitPayment, "s-1",
       {{"payments", json::array({{{"amount", 5}, {"paymentMethodId", "pm"}}})}}, std::nullopt},
      {"charge", FrontDeskActionKind::AddCharge, "s-1", {{"unitPrice", 5}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The result reads the other way round from the finance checks: it holds an error when the
    // action is refused and is empty when it may go ahead.
    const auto refused = check_front_desk_action(FrontDeskActionInput{c.kind, c.resource_id, c.payload});
    if (!c.message) {
      EXPECT_FALSE(refused) << c.label;
      // An accepted action has no error to look at, so the checks below would dereference an empty
      // optional.
      continue;
    }
    ASSERT_TRUE(refused) << c.label;
    EXPECT_EQ(refused->code, "DESKTOP_FRONT_DESK_INVALID") << c.label;
    EXPECT_EQ(refused->message, *c.message) << c.label;
  }
}

}  // namespace
}  // namespace korvane::operations
