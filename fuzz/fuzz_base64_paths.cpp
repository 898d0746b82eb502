// The vectorised Base64 paths against the portable ones: same characters out
// of the encoder, same stopping block and bytes out of the decoder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "crypto/base64_paths.h"
#include "fuzz_check.h"

// The input is used twice, first as raw bytes to encode, then as Base64 text to decode, and the
// AVX2 results must equal the portable ones. The encoder comparison covers just the bytes the AVX2
// routine reports as consumed. On a machine without AVX2 nothing is checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace korvane::crypto::base64_detail;
  if (!avx2_available()) return 0;

  std::vector<char> fast_text(size / 3 * 4 + 4), portable_text(size / 3 * 4 + 4);
  const std::size_t encoded = encode_groups_avx2(data, size, fast_text.data());
  FUZZ_CHECK(encoded % 24 == 0 && encoded <= size);
  encode_groups_portable(data, encoded, portable_text.data());
  FUZZ_CHECK(std::equal(fast_text.begin(), fast_text.begin() + encoded / 3 * 4, portable_text.begin()));

  const char* text = reinterpret_cast<const char*>(data);
  const std::size_t whole = size / 4 * 4;
  std::vector<unsigned char> fast(whole / 4 * 3 + 8), portable(whole / 4 * 3 + 8);
  std::size_t fast_used = decode_groups_avx2(text, whole, fast.data());
  // The portable routine takes over where the AVX2 one stopped: after 32 characters it reads from
  // text + 32 and writes from byte 24.
  fast_used += decode_groups_portable(text + fast_used, whole - fast_used, fast.data() + fast_used / 4 * 3);
  const std::size_t portable_used = decode_groups_portable(text, whole, portable.data());
  FUZZ_CHECK(fast_used == portable_used);
  FUZZ_CHECK(std::equal(fast.begin(), fast.begin() + fast_used / 4 * 3, portable.begin()));
  return 0;
}
