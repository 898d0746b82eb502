#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json_reader.h"

namespace korvane::common {

// Writes one of our records as compact JSON text around values that are
// already checked JSON text, so a list of stored payloads or cloud replies is
// answered without parsing them into trees and writing them again. Keys come
// out in the order they are written (records keep their declared order);
// strings are escaped as write_json escapes them, so a record comes out byte
// for byte as it would from nlohmann::ordered_json.
//
//   JsonTextWriter out;
//   out.begin_object();
//   out.key("operationId"); out.string(id);
//   out.key("payload"); out.checked(payload);
//   out.end_object();
//   auto text = std::move(out).finish();  // nullopt if a string was not UTF-8
//
// The caller keeps the nesting balanced and puts exactly one value after each
// key; the writer adds the commas.
class JsonTextWriter {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view name);
  void string(std::string_view text);
  void integer(std::int64_t value);
  void null();
  void string_or_null(const std::optional<std::string>& text);
  void checked(const CheckedJson& value);

  // The whole text; nullopt when a string or key written was not valid UTF-8.
  [[nodiscard]] std::optional<CheckedJson> finish() &&;

 private:
  void before_value();
  void quoted(std::string_view text);

  std::string out_;
  bool need_comma_ = false;
  bool valid_ = true;
};

}  // namespace korvane::common
