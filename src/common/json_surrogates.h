#pragma once
// Lone UTF-16 surrogate escapes in JSON text ("\ud800" without its low half,
// or "\udc00" on its own). JSON's grammar allows them but they encode no
// character: a web client that cuts a name inside an emoji sends one. The
// readers (json_reader.h) take each as U+FFFD, so one broken name does not
// fail a whole reply; every other rule of the reader still holds.
#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::common {

// Whether `json_text` holds such an escape.
[[nodiscard]] bool has_lone_surrogate_escape(std::string_view json_text);

// Rewrites each such escape as "\ufffd", in place: the text keeps its length
// and everything else of it. Answers how many were rewritten.
std::size_t replace_lone_surrogate_escapes(std::string& json_text);

}  // namespace korvane::common
