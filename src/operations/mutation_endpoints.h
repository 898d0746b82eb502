#pragma once
// The queued operational changes in the replay's endpoint table, and the
// permission each needs.
#include <string_view>

#include <nlohmann/json.hpp>

#include "operations/operational_records.h"
#include "sync/operational_endpoints.h"

namespace korvane::operations {

// The kind's row of the table the replay sends by; every kind has one.
[[nodiscard]] const sync::OperationalEndpoint& mutation_endpoint(OperationalMutationKind kind);

// The permission a change needs. A stock movement's depends on the payload's
// "movementType" (whole text, case-sensitive): taking stock out by adjustment
// needs "inventory.adjust", bringing it in needs "inventory.receive", and
// anything else (no member, not a text) issues stock.
[[nodiscard]] std::string_view required_mutation_permission(OperationalMutationKind kind,
                                                            const nlohmann::json& payload);

}  // namespace korvane::operations
