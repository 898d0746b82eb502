// The strict JSON reader behind every record: it accepts exactly what
// nlohmann accepts minus duplicate keys and nesting past the limit, and what
// it reads is written back and read again unchanged. A lone surrogate escape
// reads as U+FFFD. The checker without a tree agrees with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_reader.h"
#include "common/json_surrogates.h"
#include "common/json_writer.h"
#include "fuzz_check.h"

namespace {

using korvane::common::JsonReadError;
using nlohmann::json;

std::size_t depth_of(const json& value) {
  if (!value.is_structured()) return 0;
  std::size_t deepest = 0;
  for (const auto& element : value) deepest = std::max(deepest, depth_of(element));
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::common;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  auto read = read_json(text);
  // What both readers take a lone surrogate escape for: the same text with
  // "\ufffd" in its place, same length.
  std::string patched(text);
  replace_lone_surrogate_escapes(patched);
  FUZZ_CHECK(patched.size() == text.size());
  // The checker that carries cloud replies as text agrees with the reader
  // on every input, error kind included, and keeps the text unchanged but
  // for those escapes.
  auto checked = check_json(std::string(text));
  FUZZ_CHECK(checked.has_value() == read.has_value());
  if (checked) {
    FUZZ_CHECK(checked->text() == patched);
  } else {
    FUZZ_CHECK(checked.error() == read.error());
  }
  // nlohmann's own parser as the reference, without its byte-order-mark skip.
  const bool has_bom = text.starts_with("\xEF\xBB\xBF");
  // nlohmann also stops at a NUL byte as if the text ended there; ours refuses it.
  const bool has_nul = text.find('\0') != std::string_view::npos;
  const json reference = json::parse(patched.begin(), patched.end(), nullptr, false);

  if (!read) {
    if (!reference.is_discarded() && !has_bom && !has_nul) {
      FUZZ_CHECK(read.error() == JsonReadError::DuplicateKey || read.error() == JsonReadError::TooDeep);
    }
    return 0;
  }

  FUZZ_CHECK(!has_bom);
  FUZZ_CHECK(!reference.is_discarded());
  FUZZ_CHECK(*read == reference);
  FUZZ_CHECK(depth_of(*read) <= kJsonMaxDepth);

  auto written = write_json(*read);
  FUZZ_CHECK(written.has_value());
  auto again = read_json(*written);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *read);
  FUZZ_CHECK(write_json(*again) == written);  // integers stay integers, floats floats

  // A tighter limit refuses exactly the values nested past it.
  const std::size_t depth = depth_of(*read);
  if (depth > 0) {
    FUZZ_CHECK(read_json(text, depth).has_value());
    auto shallow = read_json(text, depth - 1);
    FUZZ_CHECK(!shallow.has_value() && shallow.error() == JsonReadError::TooDeep);
  }
  return 0;
}
