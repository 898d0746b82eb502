#pragma once
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "database/database.h"

namespace korvane::platform {
class CredentialVault;
}

namespace korvane::database {

inline constexpr std::string_view kMissingDataKeyMessage =
    "The workstation data-protection key is missing. Restore it from the operating system "
    "credential vault before opening local hotel data.";

[[nodiscard]] std::string missing_data_key_error();

// The store's schema version: the largest applied migration, 0 when none.
[[nodiscard]] std::expected<std::int64_t, std::string> read_schema_version(sqlite3* connection);

// Opens (creating when missing) the store at `path`, brings its schema up to
// date, makes sure the device identity exists, obtains the data-protection
// key from `vault` and returns the one handle of the process.
[[nodiscard]] std::expected<std::unique_ptr<Database>, std::string> open_database(
    const std::filesystem::path& path, platform::CredentialVault& vault);

}  // namespace korvane::database
