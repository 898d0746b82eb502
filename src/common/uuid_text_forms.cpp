/*
 * Picks the one form a text could have from its length, then checks the characters, leaving the
 * hyphenated part to is_uuid.
 */
#include "common/uuid_text_forms.h"

#include "common/uuid.h"

namespace korvane::common {

namespace {

// Empty text would pass; the caller has already fixed the length at 32.
bool all_hex(std::string_view text) {
  for (const char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace

bool is_uuid_in_any_form(std::string_view text) {
  constexpr std::string_view kUrnPrefix = "urn:uuid:";
  switch (text.size()) {
    case 32:
      return all_hex(text);
    case 36:
      return is_uuid(text);
    case 38:
      // Without its braces the text has the 36 characters is_uuid requires.
      return text.front() == '{' && text.back() == '}' && is_uuid(text.substr(1, 36));
    case 45:
      return text.starts_with(kUrnPrefix) && is_uuid(text.substr(kUrnPrefix.size()));
    default:
      return false;
  }
}

}  // namespace korvane::common
