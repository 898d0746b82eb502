#include "crypto/base64.h"

#include <array>
#include <cstdint>

#include "crypto/base64_paths.h"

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

// Two characters for every 12-bit value: one lookup per half of a group.
constexpr std::array<std::array<char, 2>, 4096> make_pair_table() {
  std::array<std::array<char, 2>, 4096> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = {base64_detail::kAlphabet[i >> 6], base64_detail::kAlphabet[i & 63]};
  }
  return table;
}

constexpr std::array<std::array<char, 2>, 4096> kPairs = make_pair_table();

}  // namespace

namespace base64_detail {

std::size_t encode_groups_portable(const unsigned char* in, std::size_t size, char* out) {
  const std::size_t used = size / 3 * 3;
  for (std::size_t i = 0; i < used; i += 3, out += 4) {
    const std::uint32_t v = std::uint32_t{in[i]} << 16 | std::uint32_t{in[i + 1]} << 8 | in[i + 2];
    const auto& first = kPairs[v >> 12];
    const auto& second = kPairs[v & 0xFFF];
    out[0] = first[0];
    out[1] = first[1];
    out[2] = second[0];
    out[3] = second[1];
  }
  return used;
}

std::size_t decode_groups_portable(const char* in, std::size_t size, unsigned char* out) {
  std::size_t used = 0;
  for (; size - used >= 4; used += 4, out += 3) {
    const char* src = in + used;
    const std::uint32_t v = at(kDecode0, src[0]) | at(kDecode1, src[1]) | at(kDecode2, src[2]) | at(kDecode3, src[3]);
    if ((v & kBad) != 0) break;
    out[0] = static_cast<unsigned char>(v >> 16);
    out[1] = static_cast<unsigned char>(v >> 8);
    out[2] = static_cast<unsigned char>(v);
  }
  return used;
}

}  // namespace base64_detail

void append_base64(std::string& out, std::span<const unsigned char> bytes) {
  const std::size_t start = out.size();
  out.resize(start + base64_encoded_size(bytes.size()));
  char* dst = out.data() + start;
  std::size_t used = 0;
  if (base64_detail::avx2_available()) used = base64_detail::encode_groups_avx2(bytes.data(), bytes.size(), dst);
  used += base64_detail::encode_groups_portable(bytes.data() + used, bytes.size() - used, dst + used / 3 * 4);
  dst += used / 3 * 4;
  // One or two bytes left over make one padded group.
  const std::size_t rest = bytes.size() - used;
  if (rest > 0) {
    const std::uint32_t v = std::uint32_t{bytes[used]} << 16 | (rest == 2 ? std::uint32_t{bytes[used + 1]} << 8 : 0);
    dst[0] = base64_detail::kAlphabet[v >> 18];
    dst[1] = base64_detail::kAlphabet[(v >> 12) & 63];
    dst[2] = rest == 2 ? base64_detail::kAlphabet[(v >> 6) & 63] : '=';
    dst[3] = '=';
  }
}

std::string base64_encode(std::span<const unsigned char> bytes) {
  std::string text;
  append_base64(text, bytes);
  return text;
}

std::optional<std::size_t> base64_decoded_size(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return 0;
  std::size_t padding = 0;
  if (text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  return text.size() / 4 * 3 - padding;
}

bool base64_decode_into(std::string_view text, std::span<unsigned char> out) {
  const auto size = base64_decoded_size(text);
  if (!size || *size != out.size()) return false;
  if (text.empty()) return true;
  const std::size_t padding = text.size() / 4 * 3 - *size;
  unsigned char* dst = out.data();

  // Every group but the last: four alphabet characters, three bytes. Padding
  // is outside the alphabet there, so "=" in the middle is refused.
  const std::size_t body = text.size() - 4;
  std::size_t used = 0;
  if (base64_detail::avx2_available()) used = base64_detail::decode_groups_avx2(text.data(), body, dst);
  used += base64_detail::decode_groups_portable(text.data() + used, body - used, dst + used / 4 * 3);
  if (used != body) return false;
  const char* src = text.data() + body;
  dst += body / 4 * 3;

  // The last group carries the padding. The bits of its last data character
  // that fall past the data must be zero in a canonical encoding.
  const std::uint32_t v = at(kDecode0, src[0]) | at(kDecode1, src[1]) |
                          (padding == 2 ? 0 : at(kDecode2, src[2])) | (padding >= 1 ? 0 : at(kDecode3, src[3]));
  if ((v & kBad) != 0) return false;
  if (padding == 2 && (v & 0xFFFF) != 0) return false;
  if (padding == 1 && (v & 0xFF) != 0) return false;
  dst[0] = static_cast<unsigned char>(v >> 16);
  if (padding < 2) dst[1] = static_cast<unsigned char>(v >> 8);
  if (padding < 1) dst[2] = static_cast<unsigned char>(v);
  return true;
}

std::optional<SecureBytes> base64_decode(std::string_view text) {
  const auto size = base64_decoded_size(text);
  if (!size) return std::nullopt;
  SecureBytes out = SecureBytes::for_writing(*size);
  if (!base64_decode_into(text, out.span())) return std::nullopt;
  return out;
}

}  // namespace korvane::crypto
