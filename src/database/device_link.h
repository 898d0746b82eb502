#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "database/database.h"

namespace korvane::database {

// The workstation's device id (the one desktop_device row), as made at the
// first open. Fails with "The desktop identity is unavailable.".
[[nodiscard]] std::expected<std::string, std::string> read_device_id(Database& database);

// The same id as open_database read it back, for the per-request path (it
// names the workstation in every cloud request's User-Agent): no code changes
// the row after the open, so this spares a select per request. A handle not
// made by open_database reads the store.
[[nodiscard]] std::expected<std::string, std::string> opened_device_id(Database& database);

// The hotel the workstation is linked to; nullopt while unlinked. Fails with
// "The desktop provisioning state is unavailable.".
[[nodiscard]] std::expected<std::optional<std::string>, std::string> read_linked_property_id(
    Database& database);

// Links an unlinked workstation to `property_id`; succeeds unchanged when it
// is already linked to exactly that id (byte for byte) and fails with "This
// workstation is already linked to another hotel." when linked elsewhere. A
// link is never moved.
[[nodiscard]] std::expected<void, std::string> link_device_to_property(Database& database,
                                                                       std::string_view property_id);

}  // namespace korvane::database
