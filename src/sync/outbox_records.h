#pragma once
#include <vector>

#include <nlohmann/json.hpp>

#include "database/desktop_status.h"
#include "database/outbox_queue.h"

namespace korvane::sync {

// The records the store reads, under the names the commands use.
using DesktopStatus = database::DesktopStatus;
using OutboxOperation = database::OutboxOperation;

// {"deviceId", "propertyId", "schemaVersion", "pendingOperations",
//  "conflicts", "lastSuccessfulSyncAt", "storageProtection"}, in that order;
// a missing property id or sync time is null.
[[nodiscard]] nlohmann::ordered_json desktop_status_json(const DesktopStatus& status);

// {"operationId", "aggregateType", "aggregateId", "operationType", "payload",
//  "status", "attempts", "createdAt", "lastErrorCode"}, in that order. The
// payload is held JSON: its objects come out with keys in ascending byte
// order, numbers keep their kind (2.0 stays a float).
[[nodiscard]] nlohmann::ordered_json outbox_operation_json(const OutboxOperation& operation);

// The list reply of the outbox commands: an array of the objects above, in
// the list's order.
[[nodiscard]] nlohmann::ordered_json outbox_operations_json(const std::vector<OutboxOperation>& operations);

}  // namespace korvane::sync
