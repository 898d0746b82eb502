/*
 * Writes the desktop status and the outbox list as JSON for the command replies. The status is
 * built as an ordered JSON object, while the list is streamed through a text writer so that
 * payloads already held as checked JSON go in without being rebuilt.
 */
#include "sync/outbox_records.h"

#include "common/json_text_writer.h"

namespace korvane::sync {

namespace {

// An empty string stays an empty string; null stands for a missing value alone.
nlohmann::ordered_json text_or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json desktop_status_json(const DesktopStatus& status) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  // ordered_json keeps insertion order, so the order of these assignments is the order of the keys
  // in the reply.
  object["deviceId"] = status.device_id;
  object["propertyId"] = text_or_null(status.property_id);
  object["schemaVersion"] = status.schema_version;
  object["pendingOperations"] = status.pending_operations;
  object["conflicts"] = status.conflicts;
  object["lastSuccessfulSyncAt"] = text_or_null(status.last_successful_sync_at);
  object["storageProtection"] = status.storage_protection;
  object["awaitingOtherUsers"] = status.awaiting_other_users;
  return object;
}

std::optional<common::CheckedJson> outbox_operations_text(const std::vector<OutboxOperation>& operations) {
  common::JsonTextWriter out;
  out.begin_array();
  for (const OutboxOperation& operation : operations) {
    out.begin_object();
    out.key("operationId");
    out.string(operation.operation_id);
    out.key("aggregateType");
    out.string(operation.aggregate_type);
    out.key("aggregateId");
    out.string(operation.aggregate_id);
    out.key("operationType");
    out.string(operation.operation_type);
    out.key("payload");
    // The payload is JSON already; written with string() it would reach the page as quoted text
    // instead of a value.
    out.checked(operation.payload);
    out.key("status");
    out.string(operation.status);
    out.key("attempts");
    out.integer(operation.attempts);
    out.key("createdAt");
    out.string(operation.created_at);
    out.key("lastErrorCode");
    out.string_or_null(operation.last_error_code);
    out.end_object();
  }
  out.end_array();
  // The result covers the whole list, so one unusable text column leaves the caller with no list
  // at all, not a shorter one.
  return std::move(out).finish();
}

}  // namespace korvane::sync
