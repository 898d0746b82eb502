/*
 * Opens SQLite files directly and builds an old-format store for tests to start from. Failures are
 * reported through EXPECT, which marks the test failed but lets the helper carry on, so each
 * helper still cleans up and returns something usable.
 */
#include "legacy_store_fixture.h"

#include <gtest/gtest.h>

#include "database/schema_sql.h"

namespace korvane::testing {

TestConnection connect(const std::filesystem::path& file) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Takes ownership before the result is checked, because SQLite usually hands back a handle even
  // when opening fails, and that handle must be closed too.
  TestConnection db(raw);
  EXPECT_EQ(rc, SQLITE_OK) << file;
  return db;
}

void exec(sqlite3* db, std::string_view sql) {
  char* message = nullptr;
  // sqlite3_exec needs a terminated string, which a string_view does not promise.
  const std::string text(sql);
  const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << "\n" << text;
  sqlite3_free(message);
}

std::optional<std::string> query_text(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db) << "\n" << sql;
  std::optional<std::string> result;
  if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL) {
    // The text is fetched before its length, so the byte count refers to the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    result = std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  return result;
}

long long query_int(sqlite3* db, std::string_view sql) {
  const auto text = query_text(db, sql);
  EXPECT_TRUE(text) << sql;
  // A missing value fails the test and gives -1; text that does not start with a number makes
  // stoll throw.
  return text ? std::stoll(*text) : -1;
}

void create_version2_store(const std::filesystem::path& file, std::string_view device_id) {
  TestConnection db = connect(file);
  exec(db.get(), database::CONNECTION_SETTINGS_SQL);
  exec(db.get(), database::MIGRATION_V1_SQL);
  exec(db.get(), database::MIGRATION_V2_SQL);
  exec(db.get(), "INSERT INTO desktop_device (id, created_at, last_opened_at) VALUES ('" + std::string(device_id) +
                     "', '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z')");
}

}  // namespace korvane::testing
