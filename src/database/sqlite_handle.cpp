/*
 * Wraps SQLite statements so that each is finalised by its owner, and runs SQL that needs no
 * result read. A Statement is prepared in its constructor, then bound, stepped and read by column;
 * a failed preparation leaves it empty, which ok() and step() report. The free functions take a
 * bare connection and leave its ownership with the caller.
 */
#include "database/sqlite_handle.h"

#include <climits>

namespace korvane::database {

Statement::Statement(sqlite3* db, std::string_view sql) {
  // The length goes to SQLite as an int, so longer text is refused here instead of being cut by
  // the cast.
  if (db == nullptr || sql.size() > static_cast<std::size_t>(INT_MAX)) return;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) == SQLITE_OK) {
    // Blank or comment-only SQL also prepares with SQLITE_OK but yields a null statement, so ok()
    // is false for it too.
    stmt_.reset(raw);
  } else {
    sqlite3_finalize(raw);
  }
}

bool Statement::bind_text(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so `value` may die before the
  // statement steps. Indexes start at 1.
  return sqlite3_bind_text64(stmt_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8) == SQLITE_OK;
}

bool Statement::bind_int64(int index, std::int64_t value) {
  return sqlite3_bind_int64(stmt_.get(), index, value) == SQLITE_OK;
}

bool Statement::bind_null(int index) { return sqlite3_bind_null(stmt_.get(), index) == SQLITE_OK; }

bool Statement::bind_optional_text(int index, const std::optional<std::string>& value) {
  return value ? bind_text(index, *value) : bind_null(index);
}

int Statement::step() { return stmt_ ? sqlite3_step(stmt_.get()) : SQLITE_MISUSE; }

bool Statement::column_is_text(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_TEXT;
}

bool Statement::column_is_null(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL;
}

bool Statement::column_is_integer(int column) const {
  return sqlite3_column_type(stmt_.get(), column) == SQLITE_INTEGER;
}

std::string Statement::column_text(int column) const {
  const auto* text = sqlite3_column_text(stmt_.get(), column);
  // Asked for after the text, since fetching the text may convert the value and change its byte
  // count. Using this length keeps any embedded zero bytes.
  const int size = sqlite3_column_bytes(stmt_.get(), column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::string_view Statement::column_view(int column) const {
  const auto* text = sqlite3_column_text(stmt_.get(), column);
  const int size = sqlite3_column_bytes(stmt_.get(), column);
  if (text == nullptr) return {};
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)};
}

std::optional<std::string> Statement::column_optional_text(int column) const {
  if (column_is_null(column)) return std::nullopt;
  return column_text(column);
}

std::int64_t Statement::column_int64(int column) const {
  return sqlite3_column_int64(stmt_.get(), column);
}

bool run_batch(sqlite3* db, std::string_view sql) {
  const char* cursor = sql.data();
  const char* const end = sql.data() + sql.size();
  while (cursor < end) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, cursor, static_cast<int>(end - cursor), &raw, &tail) != SQLITE_OK) {
      sqlite3_finalize(raw);
      return false;
    }
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> stmt(raw);
    // SQLite sets the tail just past the statement it compiled: for "A; B;" the first pass runs A
    // and the second starts at " B;".
    cursor = tail;
    if (!stmt) continue;  // blank text or a comment between statements
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
  }
  return true;
}

bool run_statement(sqlite3* db, std::string_view sql) {
  Statement stmt(db, sql);
  if (!stmt.ok()) return false;
  const int rc = stmt.step();
  return rc == SQLITE_DONE || rc == SQLITE_ROW;
}

void ensure_autocommit(sqlite3* db) noexcept {
  // Zero means a transaction is open; without one, ROLLBACK would itself be an error.
  if (db != nullptr && sqlite3_get_autocommit(db) == 0) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

}  // namespace korvane::database
