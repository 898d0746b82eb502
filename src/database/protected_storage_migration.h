#pragma once
#include <expected>
#include <string>

#include <sqlite3.h>

#include "crypto/data_protection_key.h"

namespace korvane::database {

// Seals every plain payload under `key` and records schema version 3, in one
// transaction; a store already at version 3 or above is left alone.
[[nodiscard]] std::expected<void, std::string> migrate_protected_storage(
    sqlite3* connection, const crypto::DataProtectionKey& key);

}  // namespace korvane::database
