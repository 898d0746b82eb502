/*
 * Makes random identifiers and checks their hyphenated text form; the two functions share nothing
 * but the 36-character layout.
 */
#include "common/uuid.h"

#include <openssl/rand.h>

#include <array>

namespace korvane::common {

std::optional<std::string> new_uuid_v4() {
  std::array<unsigned char, 16> bytes{};
  // Straight from OpenSSL's generator (getrandom underneath), the one the
  // platform layer's fill_random wraps: common/ stands on no layer of ours.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
  // The high nibble of byte 6 becomes 4, the version, and the top two bits of byte 8 become 10,
  // the variant: 0xFF turns into 0x4F here and into 0xBF on the next line.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens go in before these bytes, at text positions 8, 13, 18 and 23, where is_uuid expects
    // them.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

bool is_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
      continue;
    }
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace korvane::common
