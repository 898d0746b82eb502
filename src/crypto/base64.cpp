#include "crypto/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <openssl/evp.h>

namespace korvane::crypto {

namespace {

constexpr std::int8_t kInvalid = -1;

constexpr std::array<std::int8_t, 256> make_decode_table() {
  std::array<std::int8_t, 256> table{};
  table.fill(kInvalid);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  }
  return table;
}

constexpr std::array<std::int8_t, 256> kDecode = make_decode_table();

// Input per EVP_EncodeBlock call: a multiple of 3 so that no padding lands
// in the middle, and small enough for its int arguments.
constexpr std::size_t kEncodeChunk = 3 * 1024 * 1024;

}  // namespace

std::string base64_encode(std::span<const unsigned char> bytes) {
  std::string text((bytes.size() + 2) / 3 * 4, '\0');
  std::size_t written = 0;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kEncodeChunk) {
    const std::size_t chunk = std::min(kEncodeChunk, bytes.size() - offset);
    // EVP_EncodeBlock writes a terminating NUL after its output; the buffer
    // of a std::string always has room for one more byte at the very end.
    written += static_cast<std::size_t>(EVP_EncodeBlock(
        reinterpret_cast<unsigned char*>(text.data() + written), bytes.data() + offset,
        static_cast<int>(chunk)));
  }
  text.resize(written);
  return text;
}

std::optional<SecureBytes> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') {
    padding = text[text.size() - 2] == '=' ? 2 : 1;
  }
  const std::size_t data_chars = text.size() - padding;
  SecureBytes out(text.size() / 4 * 3 - padding);

  std::uint32_t accumulator = 0;
  int bits = 0;
  std::size_t produced = 0;
  for (std::size_t i = 0; i < data_chars; ++i) {
    const std::int8_t value = kDecode[static_cast<unsigned char>(text[i])];
    if (value == kInvalid) return std::nullopt;  // also catches "=" before the padding
    accumulator = (accumulator << 6) | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.data()[produced++] = static_cast<unsigned char>(accumulator >> bits);
      accumulator &= (1u << bits) - 1;
    }
  }
  // What is left over are the unused low bits of the last character; a
  // canonical encoding leaves them zero.
  if (accumulator != 0) return std::nullopt;
  return out;
}

}  // namespace korvane::crypto
