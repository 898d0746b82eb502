/*
 * Reads typed members out of a parsed JSON object, answering nullopt for whatever does not fit.
 * The typed readers look the key up through one shared helper and then test the JSON type, so a
 * missing key and a wrong type give the same answer.
 */
#include "common/json_record.h"

namespace korvane::common {

namespace {

// The pointer aims into `object` and lives no longer than it. A member holding null is still found
// here; the callers' type tests turn it away.
const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::string> string_member(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get_ref<const std::string&>();
}

std::optional<bool> bool_member(const nlohmann::json& object, std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::vector<std::string>> string_list_member(const nlohmann::json& object,
                                                           std::string_view key) {
  const nlohmann::json* value = member(object, key);
  if (value == nullptr) return std::nullopt;
  return as_string_list(*value);
}

// One element that is not a string refuses the whole list, while an empty array gives an empty
// list, not nullopt.
std::optional<std::vector<std::string>> as_string_list(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(value.size());
  for (const auto& element : value) {
    if (!element.is_string()) return std::nullopt;
    texts.push_back(element.get_ref<const std::string&>());
  }
  return texts;
}

}  // namespace korvane::common
