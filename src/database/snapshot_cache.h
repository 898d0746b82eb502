#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "database/database.h"

namespace korvane::database {

// A cached copy of one data set as loaded back from the store.
struct LocalSnapshot {
  nlohmann::json data;
  std::string cached_at;  // UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ", the save's own time
};

// Replaces the cached copy of (property, resource type, resource id) with
// `data`, sealed under that row's snapshot context.
[[nodiscard]] std::expected<void, std::string> save_snapshot(Database& database, std::string_view property_id,
                                                             std::string_view resource_type,
                                                             std::string_view resource_id,
                                                             const nlohmann::json& data);

// The cached copy, nullopt when none was saved. A copy that does not open is
// an error (the envelope's message), never a cache miss.
[[nodiscard]] std::expected<std::optional<LocalSnapshot>, std::string> load_snapshot(
    Database& database, std::string_view property_id, std::string_view resource_type,
    std::string_view resource_id);

}  // namespace korvane::database
