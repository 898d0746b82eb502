#pragma once
// Where each queued operational change goes, who may make it and whether the
// workstation stamps its operation id into the body. One table for the
// command that sends a change at once and for the outbox replay that sends it
// later, so both always use the same endpoint.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "operations/operational_records.h"

namespace korvane::operations {

struct MutationEndpoint {
  OperationalMutationKind kind;
  std::string_view operation_type;  // also the outbox row's aggregate type
  std::string_view path;            // POST, relative to the base address
  // "" for a stock movement, whose permission follows its movement type.
  std::string_view permission;
  // The operation id goes into the body as "clientReference", so the cloud
  // can recognise a repeat of the same change.
  bool sets_client_reference;
};

inline constexpr MutationEndpoint kMutationEndpoints[] = {
    {OperationalMutationKind::ReservationCreate, "RESERVATION_CREATE", "reservations/desktop", "reservations.create",
     true},
    {OperationalMutationKind::AttendanceRecord, "ATTENDANCE_RECORD", "staff/attendance", "attendance.manage", false},
    {OperationalMutationKind::InventoryMovement, "INVENTORY_MOVEMENT", "inventory/movements", "", true},
    {OperationalMutationKind::AssetCheckOut, "ASSET_CHECK_OUT", "assets/check-out", "assets.manage", false},
    {OperationalMutationKind::AssetCheckIn, "ASSET_CHECK_IN", "assets/check-in", "assets.manage", false},
};

[[nodiscard]] constexpr const MutationEndpoint& mutation_endpoint(OperationalMutationKind kind) {
  for (const MutationEndpoint& endpoint : kMutationEndpoints) {
    if (endpoint.kind == kind) return endpoint;
  }
  return kMutationEndpoints[0];
}

// The endpoint of an outbox row's operation type (whole text), or nullptr.
[[nodiscard]] constexpr const MutationEndpoint* mutation_endpoint_for_type(std::string_view operation_type) {
  for (const MutationEndpoint& endpoint : kMutationEndpoints) {
    if (endpoint.operation_type == operation_type) return &endpoint;
  }
  return nullptr;
}

// The permission a change needs. A stock movement's depends on the payload's
// "movementType" (whole text, case-sensitive): taking stock out by adjustment
// needs "inventory.adjust", bringing it in needs "inventory.receive", and
// anything else (no member, not a text) issues stock.
[[nodiscard]] std::string_view required_mutation_permission(OperationalMutationKind kind,
                                                            const nlohmann::json& payload);

}  // namespace korvane::operations
