// The vectorised codec must agree with the portable one and with OpenSSL on
// every input: the stored envelope format must not move by a single byte.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

#include "crypto/base64.h"
#include "crypto/base64_paths.h"

namespace korvane::crypto {
namespace {

using namespace base64_detail;

// The generators are seeded with constants and std::mt19937 has a fixed output sequence, so a
// failing size or position fails again with the same bytes. The cast keeps the low eight bits of
// each draw.
std::vector<unsigned char> random_bytes(std::mt19937& rng, std::size_t size) {
  std::vector<unsigned char> bytes(size);
  for (auto& b : bytes) b = static_cast<unsigned char>(rng());
  return bytes;
}

std::string openssl_encode(const std::vector<unsigned char>& bytes) {
  // EVP_EncodeBlock ends its output with a NUL but leaves it out of the count it returns, so the
  // buffer needs one extra byte and is cut back to n afterwards.
  std::string out(base64_encoded_size(bytes.size()) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

TEST(Base64Paths, EncodingMatchesOpenSslForEveryLengthAndLargeInputs) {
  std::mt19937 rng(20261217);
  std::vector<std::size_t> sizes;
  for (std::size_t n = 0; n <= 200; ++n) sizes.push_back(n);
  // 65535, 65536 and 65537 leave remainders 0, 1 and 2 when divided by 3, so a large input is
  // tried with no padding, with two padding characters and with one.
  for (std::size_t n : {1023u, 1024u, 4096u, 65535u, 65536u, 65537u, 1u << 20}) sizes.push_back(n);
  for (std::size_t size : sizes) {
    const auto bytes = random_bytes(rng, size);
    const std::string expected = openssl_encode(bytes);
    ASSERT_EQ(base64_encode(bytes), expected) << size;
    const auto decoded = base64_decode(expected);
    ASSERT_TRUE(decoded) << size;
    ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), decoded->span().begin(), decoded->span().end())) << size;
  }
}

TEST(Base64Paths, VectorAndPortableEncodersWriteTheSameCharacters) {
  if (!avx2_available()) GTEST_SKIP() << "no AVX2 on this processor: only the portable path runs";
  std::mt19937 rng(7);
  for (std::size_t size : {28u, 51u, 52u, 100u, 3000u}) {
    const auto bytes = random_bytes(rng, size);
    std::string fast(size / 3 * 4 + 64, '\0'), portable(size / 3 * 4 + 64, '\0');
    const std::size_t fast_used = encode_groups_avx2(bytes.data(), size, fast.data());
    // 24 input bytes become 32 characters, so the vector encoder may stop before the end of the
    // input but not in the middle of a block.
    ASSERT_EQ(fast_used % 24, 0u);
    ASSERT_GT(fast_used, 0u);
    // The portable encoder gets just the prefix the vector one consumed. That length is a multiple
    // of 3, so no padding arises and the two outputs can be compared character for character.
    encode_groups_portable(bytes.data(), fast_used, portable.data());
    EXPECT_EQ(fast.substr(0, fast_used / 3 * 4), portable.substr(0, fast_used / 3 * 4)) << size;
  }
}

// Every byte value at every position of a block: the vector decoder must stop
// exactly where the portable one does and agree on what it decoded.
TEST(Base64Paths, VectorDecoderStopsAtTheSameBlockAsThePortableOne) {
  if (!avx2_available()) GTEST_SKIP() << "no AVX2 on this processor: only the portable path runs";
  std::mt19937 rng(11);
  const std::string valid = openssl_encode(random_bytes(rng, 48));  // 64 characters, no padding
  ASSERT_EQ(valid.size(), 64u);
  for (std::size_t position = 0; position < valid.size(); ++position) {
    for (int value = 0; value < 256; ++value) {
      std::string text = valid;
      text[position] = static_cast<char>(value);
      std::vector<unsigned char> fast(48 + 16), portable(48 + 16);
      std::size_t fast_used = decode_groups_avx2(text.data(), text.size(), fast.data());
      // The portable decoder takes over where the vector one stopped. With 32 characters used, it
      // resumes at character 32 and writes from byte 24, as four characters give three bytes.
      fast_used += decode_groups_portable(text.data() + fast_used, text.size() - fast_used, fast.data() + fast_used / 4 * 3);
      const std::size_t portable_used = decode_groups_portable(text.data(), text.size(), portable.data());
      ASSERT_EQ(fast_used, portable_used) << "position " << position << " value " << value;
      ASSERT_TRUE(std::equal(fast.begin(), fast.begin() + fast_used / 4 * 3, portable.begin()))
          << "position " << position << " value " << value;
      ASSERT_EQ(base64_decode(text).has_value(), portable_used == text.size());
    }
  }
}

}  // namespace
}  // namespace korvane::crypto
