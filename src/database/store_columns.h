#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "database/sqlite_handle.h"

// Helpers shared by the store operations' own files; not for callers outside
// the store.
namespace korvane::database {

// The store's failure form: one fixed sentence.
[[nodiscard]] inline std::unexpected<std::string> store_failure(std::string_view message) {
  return std::unexpected(std::string(message));
}

// A column that must hold text: nullopt for NULL, any other storage class or
// bytes that are not valid UTF-8.
[[nodiscard]] std::optional<std::string> text_column(const Statement& row, int column);

// A column that holds text or NULL. The outer optional is the verdict (nullopt:
// another storage class or invalid UTF-8), the inner one the value.
[[nodiscard]] std::optional<std::optional<std::string>> nullable_text_column(const Statement& row,
                                                                             int column);

// A column that must hold an integer.
[[nodiscard]] std::optional<std::int64_t> integer_column(const Statement& row, int column);

}  // namespace korvane::database
