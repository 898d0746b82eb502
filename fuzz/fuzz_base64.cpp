// Strict Base64: whatever decodes must be the one canonical encoding of its
// bytes, and every byte string survives a round trip.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "crypto/base64.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::crypto;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (auto decoded = base64_decode(text)) {
    FUZZ_CHECK(text.size() % 4 == 0);
    FUZZ_CHECK(decoded->size() == text.size() / 4 * 3 - (text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0));
    FUZZ_CHECK(base64_encode(decoded->span()) == text);
  }

  const std::span<const unsigned char> bytes(data, size);
  const std::string encoded = base64_encode(bytes);
  FUZZ_CHECK(encoded.size() == base64_encoded_size(size));
  auto back = base64_decode(encoded);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(std::equal(bytes.begin(), bytes.end(), back->span().begin(), back->span().end()));
  return 0;
}
