#include "crypto/base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <openssl/evp.h>

namespace korvane::crypto {

namespace {

// One table per position in a group of four characters, each holding the
// character's six bits already shifted into place. A character outside the
// alphabet sets bits above the 24 data bits, so one test covers a group.
constexpr std::uint32_t kBad = 0xFF000000u;

constexpr std::array<std::uint32_t, 256> make_decode_table(int shift) {
  std::array<std::uint32_t, 256> table{};
  table.fill(kBad);
  constexpr std::string_view alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint32_t>(i) << shift;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kDecode0 = make_decode_table(18);
constexpr std::array<std::uint32_t, 256> kDecode1 = make_decode_table(12);
constexpr std::array<std::uint32_t, 256> kDecode2 = make_decode_table(6);
constexpr std::array<std::uint32_t, 256> kDecode3 = make_decode_table(0);

std::uint32_t at(const std::array<std::uint32_t, 256>& table, char c) {
  return table[static_cast<unsigned char>(c)];
}

// Input per EVP_EncodeBlock call: a multiple of 3 so that no padding lands
// in the middle, and small enough for its int arguments.
constexpr std::size_t kEncodeChunk = 3 * 1024 * 1024;

}  // namespace

void append_base64(std::string& out, std::span<const unsigned char> bytes) {
  const std::size_t start = out.size();
  out.resize(start + base64_encoded_size(bytes.size()));
  std::size_t written = start;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kEncodeChunk) {
    const std::size_t chunk = std::min(kEncodeChunk, bytes.size() - offset);
    // EVP_EncodeBlock writes a terminating NUL after its output; the buffer
    // of a std::string always has room for one more byte at the very end.
    written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                        bytes.data() + offset, static_cast<int>(chunk)));
  }
  out.resize(written);
}

std::string base64_encode(std::span<const unsigned char> bytes) {
  std::string text;
  append_base64(text, bytes);
  return text;
}

std::optional<SecureBytes> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return SecureBytes();

  std::size_t padding = 0;
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  SecureBytes out(text.size() / 4 * 3 - padding);
  unsigned char* dst = out.data();

  // Every group but the last: four alphabet characters, three bytes. Padding
  // is outside the alphabet here, so "=" in the middle is refused.
  const std::size_t full_groups = text.size() / 4 - 1;
  const char* src = text.data();
  for (std::size_t g = 0; g < full_groups; ++g, src += 4, dst += 3) {
    const std::uint32_t v = at(kDecode0, src[0]) | at(kDecode1, src[1]) | at(kDecode2, src[2]) | at(kDecode3, src[3]);
    if ((v & kBad) != 0) return std::nullopt;
    dst[0] = static_cast<unsigned char>(v >> 16);
    dst[1] = static_cast<unsigned char>(v >> 8);
    dst[2] = static_cast<unsigned char>(v);
  }

  // The last group carries the padding. The bits of its last data character
  // that fall past the data must be zero in a canonical encoding.
  const std::uint32_t v = at(kDecode0, src[0]) | at(kDecode1, src[1]) |
                          (padding == 2 ? 0 : at(kDecode2, src[2])) | (padding >= 1 ? 0 : at(kDecode3, src[3]));
  if ((v & kBad) != 0) return std::nullopt;
  if (padding == 2 && (v & 0xFFFF) != 0) return std::nullopt;
  if (padding == 1 && (v & 0xFF) != 0) return std::nullopt;
  dst[0] = static_cast<unsigned char>(v >> 16);
  if (padding < 2) dst[1] = static_cast<unsigned char>(v >> 8);
  if (padding < 1) dst[2] = static_cast<unsigned char>(v);
  return out;
}

}  // namespace korvane::crypto
