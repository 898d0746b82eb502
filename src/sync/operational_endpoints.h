#pragma once
// Where each queued operational change goes, who may make it and whether the
// workstation stamps its operation id into the body. One table for the
// command that sends a change at once and for the outbox replay that sends it
// later, so both always use the same endpoint.
#include <string_view>

namespace korvane::sync {

struct OperationalEndpoint {
  std::string_view operation_type;  // also the outbox row's aggregate type
  std::string_view path;            // POST, relative to the base address
  // "" for a stock movement, whose permission follows its movement type.
  std::string_view permission;
  // The operation id goes into the body as "clientReference", so the cloud
  // can recognise a repeat of the same change.
  bool sets_client_reference;
};

inline constexpr OperationalEndpoint kOperationalEndpoints[] = {
    {"RESERVATION_CREATE", "reservations/desktop", "reservations.create", true},
    {"ATTENDANCE_RECORD", "staff/attendance", "attendance.manage", false},
    {"INVENTORY_MOVEMENT", "inventory/movements", "", true},
    {"ASSET_CHECK_OUT", "assets/check-out", "assets.manage", false},
    {"ASSET_CHECK_IN", "assets/check-in", "assets.manage", false},
};

// The endpoint of an outbox row's operation type (whole text), or nullptr.
[[nodiscard]] constexpr const OperationalEndpoint* operational_endpoint(std::string_view operation_type) {
  for (const OperationalEndpoint& endpoint : kOperationalEndpoints) {
    if (endpoint.operation_type == operation_type) return &endpoint;
  }
  return nullptr;
}

}  // namespace korvane::sync
