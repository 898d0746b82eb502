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

// Why the store did not open.
struct StoreOpenFailure {
  std::string message;
  // The file at the store's path (or a side file) is not one to open: empty,
  // unreadable or a symbolic link. Nothing was created or changed.
  bool store_refused = false;
};

// Opens the store at `path`, creating it only when no file is there, brings
// its schema up to date, makes sure the device identity exists, obtains the
// data-protection key from `vault` and returns the one handle of the
// process. An existing file that is empty, shows no identity of ours or is a
// symbolic link (as is a side file) is refused and left as it was. A store
// this call created and could not finish is removed again, so a first start
// that failed does not block the next one.
[[nodiscard]] std::expected<std::unique_ptr<Database>, StoreOpenFailure> open_store(
    const std::filesystem::path& path, platform::CredentialVault& vault);

// As open_store, with the failure's sentence alone.
[[nodiscard]] std::expected<std::unique_ptr<Database>, std::string> open_database(
    const std::filesystem::path& path, platform::CredentialVault& vault);

}  // namespace korvane::database
