#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::database {

struct SqliteCloser {
  void operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const noexcept { sqlite3_finalize(stmt); }
};

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  // Prepares `sql`; check ok() before use.
  Statement(sqlite3* db, std::string_view sql);

  [[nodiscard]] bool ok() const { return stmt_ != nullptr; }
  [[nodiscard]] sqlite3_stmt* get() const { return stmt_.get(); }

  bool bind_text(int index, std::string_view value);
  bool bind_int64(int index, std::int64_t value);
  bool bind_null(int index);
  bool bind_optional_text(int index, const std::optional<std::string>& value);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step();

  [[nodiscard]] bool column_is_text(int column) const;
  [[nodiscard]] bool column_is_null(int column) const;
  [[nodiscard]] std::string column_text(int column) const;
  // The same bytes without a copy; valid until the statement steps or resets.
  [[nodiscard]] std::string_view column_view(int column) const;
  [[nodiscard]] std::optional<std::string> column_optional_text(int column) const;
  [[nodiscard]] std::int64_t column_int64(int column) const;
  [[nodiscard]] bool column_is_integer(int column) const;

 private:
  std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt_;
};

// Prepares and steps every statement of `sql` once, in order; a returned row
// is not read. Stops at the first statement that fails and returns false.
[[nodiscard]] bool run_batch(sqlite3* db, std::string_view sql);

// Runs one statement that returns no rows of interest. False on failure.
[[nodiscard]] bool run_statement(sqlite3* db, std::string_view sql);

// Ends whatever transaction is open, so the connection is back in autocommit
// mode. A failed COMMIT must never leave later writes inside a transaction
// that nobody will commit.
void ensure_autocommit(sqlite3* db) noexcept;

}  // namespace korvane::database
