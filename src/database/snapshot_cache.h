#pragma once
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_reader.h"
#include "database/database.h"

namespace korvane::database {

// A cached copy of one data set as loaded back from the store.
struct LocalSnapshot {
  nlohmann::json data;
  std::string cached_at;  // UTC, "YYYY-MM-DDTHH:MM:SS.mmmZ", the save's own time
};

// The same copy as checked JSON text, for copies that are only passed on.
struct LocalCheckedSnapshot {
  common::CheckedJson data;
  std::string cached_at;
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

// save_snapshot for checked JSON text (a cloud reply as it came), sealed as
// it is; load_snapshot reads it like any other copy. Answers the cached_at
// this save wrote, so the caller need not read the copy back for it.
[[nodiscard]] std::expected<std::string, std::string> save_snapshot_text(Database& database, std::string_view property_id,
                                                                  std::string_view resource_type,
                                                                  std::string_view resource_id,
                                                                  const common::CheckedJson& data);

// The reply a data set is answered in, cached or fresh: {"data", "source",
// "cachedAt"} in that order, `data` written as its checked text. nullopt when
// `source` or `cached_at` is not valid UTF-8.
[[nodiscard]] std::optional<common::CheckedJson> snapshot_envelope_text(const common::CheckedJson& data,
                                                                       std::string_view source,
                                                                       std::string_view cached_at);

// load_snapshot answering the copy as checked JSON text, without building
// its tree.
[[nodiscard]] std::expected<std::optional<LocalCheckedSnapshot>, std::string> load_checked_snapshot(
    Database& database, std::string_view property_id, std::string_view resource_type,
    std::string_view resource_id);

}  // namespace korvane::database
