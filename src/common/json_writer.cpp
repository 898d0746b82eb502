/*
 * Turns nlohmann values into compact text through one template that serves both key orders, with
 * the library's exception on bad UTF-8 turned into nullopt.
 */
#include "common/json_writer.h"

namespace korvane::common {

namespace {

template <typename Json>
std::optional<std::string> dump_compact(const Json& value) {
  try {
    // The indent of -1 leaves out white space; strict makes a bad string throw instead of being
    // altered.
    return value.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const typename Json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> write_json(const nlohmann::json& value) { return dump_compact(value); }

std::optional<std::string> write_json(const nlohmann::ordered_json& value) {
  return dump_compact(value);
}

// The fresh text goes through check_json, which is where the depth limit is applied.
std::optional<CheckedJson> write_checked_json(const nlohmann::json& value, std::size_t max_depth) {
  auto text = dump_compact(value);
  if (!text) return std::nullopt;
  auto checked = check_json(std::move(*text), max_depth);
  if (!checked) return std::nullopt;
  return std::move(*checked);
}

}  // namespace korvane::common
