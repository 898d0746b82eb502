#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvane::common {

// Members of a record read from an object that read_json produced (so no key
// is given twice). A record's reader takes each of its members with these:
// a member that is absent, null or of another JSON type answers nullopt and
// fails the read; members the record does not name are simply never asked
// for, which skips them whatever their value.

[[nodiscard]] std::optional<std::string> string_member(const nlohmann::json& object,
                                                       std::string_view key);
[[nodiscard]] std::optional<bool> bool_member(const nlohmann::json& object, std::string_view key);
[[nodiscard]] std::optional<std::vector<std::string>> string_list_member(
    const nlohmann::json& object, std::string_view key);

// The value as a list of texts: an array whose elements are all strings.
[[nodiscard]] std::optional<std::vector<std::string>> as_string_list(const nlohmann::json& value);

}  // namespace korvane::common
