#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "database/database.h"

namespace korvane::database {

// How local data is protected, as shown to the user. The separator is
// U+00B7 MIDDLE DOT (33 characters, 34 bytes).
inline constexpr std::string_view kStorageProtectionLabel = "AES-256-GCM \xC2\xB7 OS credential vault";

// The workstation's local state in one consistent read. The JSON form is
// written by sync/outbox_records.h.
struct DesktopStatus {
  std::string device_id;
  std::optional<std::string> property_id;  // nullopt while unlinked
  std::int64_t schema_version = 0;
  std::int64_t pending_operations = 0;  // PENDING and SYNCING outbox rows
  std::int64_t conflicts = 0;           // conflict rows not resolved
  std::optional<std::string> last_successful_sync_at;
  std::string storage_protection;
  // Outbox rows (any status) queued by someone other than the signed-in
  // user: they wait for their author. Every row while nobody is signed in.
  std::int64_t awaiting_other_users = 0;

  friend bool operator==(const DesktopStatus&, const DesktopStatus&) = default;
};

// Device, link, schema version, counts and last sync under one hold of the
// store lock; changes nothing. The pending and conflict counts cover every
// hotel and user; `signed_in_user` only splits off the rows of others.
[[nodiscard]] std::expected<DesktopStatus, std::string> read_desktop_status(
    Database& database, std::optional<std::string_view> signed_in_user = std::nullopt);

}  // namespace korvane::database
