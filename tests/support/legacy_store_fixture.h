#pragma once
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::testing {

struct SqliteClose {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using TestConnection = std::unique_ptr<sqlite3, SqliteClose>;

// A plain connection to `file` (created when missing), outside the store's
// own code, for building fixtures and inspecting results.
[[nodiscard]] TestConnection connect(const std::filesystem::path& file);

// Runs SQL that must succeed; fails the current test otherwise.
void exec(sqlite3* db, std::string_view sql);

// The first column of the first row as text, nullopt for NULL or no row.
[[nodiscard]] std::optional<std::string> query_text(sqlite3* db, std::string_view sql);
[[nodiscard]] long long query_int(sqlite3* db, std::string_view sql);

// A store file at schema version 2, as an older build left it: the settings
// and the two schema batches, then the device row with `device_id`.
void create_version2_store(const std::filesystem::path& file, std::string_view device_id);

}  // namespace korvane::testing
