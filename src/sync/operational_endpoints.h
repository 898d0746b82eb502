#pragma once
// Where each queued operational change goes and who may make it. One table
// for the command that sends a change at once and for the outbox replay that
// sends it later, so both always use the same endpoint. Every kind carries a
// client reference in its body, so the cloud can recognise a repeat.
#include <string_view>

namespace korvane::sync {

struct OperationalEndpoint {
  std::string_view operation_type;  // also the outbox row's aggregate type
  std::string_view path;            // POST, relative to the base address
  // "" for a stock movement, whose permission follows its movement type.
  std::string_view permission;
};

inline constexpr OperationalEndpoint kOperationalEndpoints[] = {
    {"RESERVATION_CREATE", "reservations/desktop", "reservations.create"},
    {"ATTENDANCE_RECORD", "staff/attendance", "attendance.manage"},
    {"INVENTORY_MOVEMENT", "inventory/movements", ""},
    {"ASSET_CHECK_OUT", "assets/check-out", "assets.manage"},
    {"ASSET_CHECK_IN", "assets/check-in", "assets.manage"},
};

// The endpoint of an outbox row's operation type (whole text), or nullptr.
[[nodiscard]] constexpr const OperationalEndpoint* operational_endpoint(std::string_view operation_type) {
  for (const OperationalEndpoint& endpoint : kOperationalEndpoints) {
    if (endpoint.operation_type == operation_type) return &endpoint;
  }
  return nullptr;
}

}  // namespace korvane::sync
