/*
 * Joins a fixed prefix and the caller's ids with colons, so "p1", "room" and "7" give
 * "snapshot:p1:room:7". Opening needs exactly the text used for sealing, so changing a format here
 * makes stored payloads unreadable.
 */
#include "crypto/payload_context.h"

namespace korvane::crypto {

std::string snapshot_context(std::string_view property_id, std::string_view resource_type,
                             std::string_view resource_id) {
  std::string context("snapshot:");
  context.append(property_id).append(":").append(resource_type).append(":").append(resource_id);
  return context;
}

std::string operation_context(std::string_view operation_id) {
  return std::string("operation:").append(operation_id);
}

std::string conflict_server_context(std::string_view operation_id) {
  return std::string("conflict-server:").append(operation_id);
}

}  // namespace korvane::crypto
