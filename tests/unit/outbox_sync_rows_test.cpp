// Which outbox rows each replay phase sends, where, and with which body.
#include <gtest/gtest.h>

#include "sync/outbox_sync.h"

namespace korvane::sync {
namespace {

using nlohmann::json;

// Builds a row that differs between cases only in type, payload and status. The payload is dumped
// and checked again because a row holds CheckedJson, and value() throws if the text is refused, so
// a bad test payload cannot pass unnoticed.
OutboxOperation operation(std::string operation_type, json payload, std::string status = "PENDING") {
  OutboxOperation row;
  row.operation_id = "op-1";
  // This copy has to come before operation_type is moved from below, or the aggregate type could
  // be left empty.
  row.aggregate_type = operation_type;
  row.aggregate_id = "agg-1";
  row.operation_type = std::move(operation_type);
  row.payload = common::check_json(payload.dump()).value();
  row.status = std::move(status);
  row.created_at = "2026-12-17T10:00:00.000Z";
  return row;
}

TEST(OutboxSyncRows, PosPhaseTakesPendingOrdersOfAKnownOutletWithAnOrder) {
  const json order = {{"clientReference", "DESKTOP-1"}, {"items", json::array()}};
  struct Case {
    const char* label;
    OutboxOperation row;
    // Without a value, the phase must leave the row alone; otherwise both path and body have to
    // match.
    std::optional<ReplayRequest> expected;
  };
  // The presence of the order key decides, not its value: a null order is sent with a null body,
  // while a payload without the key yields no request. The outlet is compared exactly, so "bar"
  // and "%2e%2E" are neither folded nor decoded first. Status is just as strict, and "pending"
  // does not count as PENDING.
  const std::vector<Case> cases = {
      {"restaurant", operation("POS_ORDER_CREATE", {{"order", order}, {"outlet", "RESTAURANT"}}),
       ReplayRequest{"pos/RESTAURANT/orders", order}},
      {"any order value", operation("POS_ORDER_CREATE", {{"order", nullptr}, {"outlet", "BAR"}}),
       ReplayRequest{"pos/BAR/orders", nullptr}},
      // Only the two outlets reach the path: no stored text can move the
      // request to another endpoint.
      {"outlet with separators", operation("POS_ORDER_CREATE", {{"order", order}, {"outlet", "BAR/../x?y#z é"}}),
       std::nullopt},
      {"dot outlet", operation("POS_ORDER_CREATE", {{"order", order}, {"outlet", "."}}), std::nullopt},
      {"dot-dot outlet", operation("POS_ORDER_CREATE", {{"order", order}, {"outlet", ".."}}), std::nullopt},
      {"encoded dot-dot outlet", operation("POS_ORDER_CREATE", {{"order", order}, {"outlet", "%2e%2E"}}),
       std::nullopt},
      {"outlet in lower case", operation("POS_ORDER_CREATE", {{"order", order}, {"outlet", "bar"}}), std::nullopt},
      {"outlet not text", operation("POS_ORDER_CREATE", {{"order", json::object()}, {"outlet", 5}}), std::nullopt},
      {"no order", operation("POS_ORDER_CREATE", {{"outlet", "BAR"}}), std::nullopt},
      {"payload not an object", operation("POS_ORDER_CREATE", json::array({"BAR", order})), std::nullopt},
      {"conflict", operation("POS_ORDER_CREATE", {{"order", order}, {"outlet", "BAR"}}, "CONFLICT"), std::nullopt},
      {"syncing", operation("POS_ORDER_CREATE", {{"order", order}, {"outlet", "BAR"}}, "SYNCING"), std::nullopt},
      {"status in lower case", operation("POS_ORDER_CREATE", {{"order", order}, {"outlet", "BAR"}}, "pending"),
       std::nullopt},
      {"operational row", operation("RESERVATION_CREATE", {{"order", order}, {"outlet", "BAR"}}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(pos_order_request(c.row), c.expected);
  }
}

// Unlike the point-of-sale phase, which sends only the inner order, this one sends the payload
// itself as the body. The path comes from the row's type alone.
TEST(OutboxSyncRows, OperationalPhaseSendsTheWholePayloadToTheTypesEndpoint) {
  const json payload = {{"clientReference", "ref-1"}, {"qrCode", "A-1"}};
  // A type without a path belongs to no operational endpoint. POS_ORDER_CREATE is left to the
  // other phase, and a lower-case name or a trailing space is enough to miss the match.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"RESERVATION_CREATE", "reservations/desktop"}, {"ATTENDANCE_RECORD", "staff/attendance"},
      {"INVENTORY_MOVEMENT", "inventory/movements"},  {"ASSET_CHECK_OUT", "assets/check-out"},
      {"ASSET_CHECK_IN", "assets/check-in"},          {"POS_ORDER_CREATE", std::nullopt},
      {"reservation_create", std::nullopt},           {"ASSET_CHECK_IN ", std::nullopt},
  };
  for (const auto& [type, path] : cases) {
    SCOPED_TRACE(type);
    const auto request = operational_request(operation(type, payload));
    if (!path) {
      EXPECT_EQ(request, std::nullopt);
      // There is no path to dereference in this case, so the loop has to move on before the
      // comparison below.
      continue;
    }
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // The payload already has a clientReference, so it must come back unchanged.
    EXPECT_EQ(request, (ReplayRequest{*path, payload}));
  }
  // The type has an endpoint, so it is the CONFLICT status alone that holds this row back.
  EXPECT_EQ(operational_request(operation("ASSET_CHECK_IN", payload, "CONFLICT")), std::nullopt);

  // Queued by an earlier release without a reference: it goes under its
  // operation id, the same on every run; a reference of any other form stays.
  EXPECT_EQ(operational_request(operation("ATTENDANCE_RECORD", {{"employeeId", "e-1"}})),
            (ReplayRequest{"staff/attendance", {{"clientReference", "op-1"}, {"employeeId", "e-1"}}}));
  // The number 7 is not text, yet the key is present, so op-1 does not replace it.
  EXPECT_EQ(operational_request(operation("ATTENDANCE_RECORD", {{"clientReference", 7}})),
            (ReplayRequest{"staff/attendance", {{"clientReference", 7}}}));
}

}  // namespace
}  // namespace korvane::sync
