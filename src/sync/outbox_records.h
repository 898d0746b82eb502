#pragma once
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/json_reader.h"
#include "database/desktop_status.h"
#include "database/outbox_queue.h"

namespace korvane::sync {

// The records the store reads, under the names the commands use.
using DesktopStatus = database::DesktopStatus;
using OutboxOperation = database::OutboxOperation;

// {"deviceId", "propertyId", "schemaVersion", "pendingOperations",
//  "conflicts", "lastSuccessfulSyncAt", "storageProtection",
//  "awaitingOtherUsers"}, in that order;
// a missing property id or sync time is null.
[[nodiscard]] nlohmann::ordered_json desktop_status_json(const DesktopStatus& status);

// The list reply of the outbox commands: an array, in the list's order, of
// {"operationId", "aggregateType", "aggregateId", "operationType", "payload",
//  "status", "attempts", "createdAt", "lastErrorCode"}, in that order, as
// JSON text. The payload is carried as the store's checked text (held JSON:
// keys in ascending byte order, numbers as written), never parsed and
// written again. Nothing when a text column is not valid UTF-8.
[[nodiscard]] std::optional<common::CheckedJson> outbox_operations_text(
    const std::vector<OutboxOperation>& operations);

}  // namespace korvane::sync
