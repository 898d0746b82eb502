#include "sync/outbox_records.h"

namespace korvane::sync {

namespace {

nlohmann::ordered_json text_or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json desktop_status_json(const DesktopStatus& status) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["deviceId"] = status.device_id;
  object["propertyId"] = text_or_null(status.property_id);
  object["schemaVersion"] = status.schema_version;
  object["pendingOperations"] = status.pending_operations;
  object["conflicts"] = status.conflicts;
  object["lastSuccessfulSyncAt"] = text_or_null(status.last_successful_sync_at);
  object["storageProtection"] = status.storage_protection;
  return object;
}

nlohmann::ordered_json outbox_operation_json(const OutboxOperation& operation) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["operationId"] = operation.operation_id;
  object["aggregateType"] = operation.aggregate_type;
  object["aggregateId"] = operation.aggregate_id;
  object["operationType"] = operation.operation_type;
  // Converting from the held form walks its objects in their sorted order,
  // which the ordered form then keeps.
  object["payload"] = nlohmann::ordered_json(operation.payload);
  object["status"] = operation.status;
  object["attempts"] = operation.attempts;
  object["createdAt"] = operation.created_at;
  object["lastErrorCode"] = text_or_null(operation.last_error_code);
  return object;
}

nlohmann::ordered_json outbox_operations_json(const std::vector<OutboxOperation>& operations) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const OutboxOperation& operation : operations) list.push_back(outbox_operation_json(operation));
  return list;
}

}  // namespace korvane::sync
