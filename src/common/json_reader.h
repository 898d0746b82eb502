#pragma once
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace korvane::common {

// Nesting limit of every reader: 127 levels of arrays and objects parse, the
// outermost counting as the first; a 128th level is refused.
inline constexpr std::size_t kJsonMaxDepth = 127;

enum class JsonReadError {
  Syntax,        // not exactly one JSON value, bad UTF-8, a number out of range
  DuplicateKey,  // an object names one key twice, at any level
  TooDeep,       // arrays and objects nested past the limit
};

// Parses `text` as exactly one JSON value. A lone surrogate escape
// (common/json_surrogates.h) is read as U+FFFD. Only spaces, tabs, line feeds and
// carriage returns may surround it (no byte-order mark, no comments).
// Integers stay integers and floats stay floats, so 2.0 is written back as
// 2.0. The result holds its object keys in ascending byte order, which is the
// form in which held JSON (payloads, cloud bodies) is written again.
[[nodiscard]] std::expected<nlohmann::json, JsonReadError> read_json(
    std::string_view text, std::size_t max_depth = kJsonMaxDepth);

// Where the first key named twice in one object sits in `text`: the steps
// from the outermost value down to that key (member names, and "[i]" for
// array elements), the repeated key last. Empty when no object repeats a key
// before the text stops parsing.
[[nodiscard]] std::vector<std::string> locate_duplicate_key(std::string_view text);

// JSON text that passed check_json: carried on as it is (a cloud reply the
// page gets unchanged) instead of being parsed into a tree and written again.
class CheckedJson {
 public:
  CheckedJson() = default;  // the JSON null
  [[nodiscard]] const std::string& text() const { return text_; }
  [[nodiscard]] std::string take_text() && { return std::move(text_); }

  // Same text; two spellings of one value are not equal.
  friend bool operator==(const CheckedJson&, const CheckedJson&) = default;

 private:
  friend std::expected<CheckedJson, JsonReadError> check_json(std::string text, std::size_t max_depth);
  friend class JsonTextWriter;  // builds records around checked values
  explicit CheckedJson(std::string text) : text_(std::move(text)) {}
  std::string text_ = "null";
};

// The same rules as read_json, without building the value; a lone surrogate
// escape is rewritten as "\ufffd" in the carried text.
[[nodiscard]] std::expected<CheckedJson, JsonReadError> check_json(std::string text,
                                                                   std::size_t max_depth = kJsonMaxDepth);

}  // namespace korvane::common
