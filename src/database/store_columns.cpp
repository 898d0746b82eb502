/*
 * Reads columns strictly: the storage class is checked before the value is fetched, because SQLite
 * would otherwise convert it silently, for example text "abc" to integer 0.
 */
#include "database/store_columns.h"

#include "common/utf8.h"

namespace korvane::database {

std::optional<std::string> text_column(const Statement& row, int column) {
  if (!row.column_is_text(column)) return std::nullopt;
  std::string text = row.column_text(column);
  if (!common::is_valid_utf8(text)) return std::nullopt;
  return text;
}

std::optional<std::optional<std::string>> nullable_text_column(const Statement& row, int column) {
  // An engaged outer optional around an empty inner one: NULL is an accepted value here, whereas
  // text_column rejects it.
  if (row.column_is_null(column)) return std::optional<std::string>{};
  auto text = text_column(row, column);
  if (!text) return std::nullopt;
  return std::optional<std::string>(std::move(*text));
}

std::optional<std::int64_t> integer_column(const Statement& row, int column) {
  if (!row.column_is_integer(column)) return std::nullopt;
  return row.column_int64(column);
}

}  // namespace korvane::database
