#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/json_reader.h"
#include "database/database.h"

namespace korvane::database {

// One change to queue. Everything is borrowed for the call; the store keeps
// its own copy.
struct NewOutboxOperation {
  std::string_view operation_id;  // chosen by the caller (a new UUID); also seals the payload
  std::string_view property_id;
  std::string_view user_id;
  std::string_view aggregate_type;
  std::string_view aggregate_id;
  std::string_view operation_type;
  const nlohmann::json& payload;
};

// One queued change as listed. The JSON form is written by
// sync/outbox_records.h.
struct OutboxOperation {
  std::string operation_id;
  std::string aggregate_type;
  std::string aggregate_id;
  std::string operation_type;
  // Opened from its envelope and checked, kept as the text that was sealed
  // (written with keys in ascending byte order): the list passes it on.
  common::CheckedJson payload;
  std::string status;      // "PENDING", "SYNCING" or "CONFLICT", as stored
  std::int64_t attempts = 0;
  std::string created_at;
  std::optional<std::string> last_error_code;

  friend bool operator==(const OutboxOperation&, const OutboxOperation&) = default;
};

// Queues a change as PENDING with 0 attempts, its payload sealed under
// "operation:" + operation id. An operation id already queued leaves the
// existing row untouched and still succeeds.
[[nodiscard]] std::expected<void, std::string> enqueue_operation(Database& database,
                                                                 const NewOutboxOperation& operation);

// Every queued change, oldest first (ties in the order they were queued),
// each payload opened and checked but not parsed. The rows are read under
// the store lock and their payloads opened after it is released. One
// unreadable row or payload fails the whole list.
[[nodiscard]] std::expected<std::vector<OutboxOperation>, std::string> list_outbox(Database& database);

// The same list limited to the changes `user_id` queued. Only their author
// may see a change's payload or have it sent under their session.
[[nodiscard]] std::expected<std::vector<OutboxOperation>, std::string> list_outbox_of(Database& database,
                                                                                     std::string_view user_id);

// The user who queued a change; none when no row has that id.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> outbox_operation_author(
    Database& database, std::string_view operation_id);

// The stored status of one change ("PENDING", "SYNCING", "CONFLICT"); none
// when no row has that id (settled, or discarded).
[[nodiscard]] std::expected<std::optional<std::string>, std::string> outbox_operation_status(
    Database& database, std::string_view operation_id);

// Removes a change the cloud accepted; an unknown id succeeds. A change that
// still has a conflict row cannot be removed (the conflict's foreign key)
// and fails with "The synchronized operation could not be cleared.".
[[nodiscard]] std::expected<void, std::string> clear_synchronized_operation(Database& database,
                                                                            std::string_view operation_id);

}  // namespace korvane::database
