#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/json_reader.h"

namespace korvane::common {

// Compact JSON text (no white space between tokens), characters above U+007F
// written as UTF-8, floats written so they read back as floats (2.0).
//
// Two key orders, chosen by the value's type:
// - records we build are nlohmann::ordered_json and keep their declared order;
// - JSON we hold or pass through is nlohmann::json and comes out with object
//   keys in ascending byte order.
// nullopt when a string in the value is not valid UTF-8.
[[nodiscard]] std::optional<std::string> write_json(const nlohmann::json& value);
[[nodiscard]] std::optional<std::string> write_json(const nlohmann::ordered_json& value);

// A held value written once as checked text, for data that is built here but
// then kept and passed on as text (a snapshot sealed and answered). nullopt
// as write_json, or when the value nests deeper than `max_depth`.
[[nodiscard]] std::optional<CheckedJson> write_checked_json(const nlohmann::json& value,
                                                            std::size_t max_depth = kJsonMaxDepth);

}  // namespace korvane::common
