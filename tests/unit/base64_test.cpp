#include "crypto/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane::crypto {
namespace {

std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

std::string text_of(const SecureBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

struct Vector {
  std::string_view plain;
  std::string_view encoded;
};

// RFC 4648 section 10, plus bytes that use "+" and "/".
constexpr Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xfb\xff\xbf", "+/+/"},
};

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  for (const Vector& v : kVectors) {
    EXPECT_EQ(base64_encode(bytes_of(v.plain)), v.encoded) << v.encoded;
    auto decoded = base64_decode(v.encoded);
    ASSERT_TRUE(decoded) << v.encoded;
    EXPECT_EQ(text_of(*decoded), v.plain) << v.encoded;
  }
}

TEST(Base64, RoundTripsEveryLengthAcrossPaddingCases) {
  std::string data;
  for (int length = 0; length < 70; ++length) {
    const std::string encoded = base64_encode(bytes_of(data));
    EXPECT_EQ(encoded.size() % 4, 0u);
    auto decoded = base64_decode(encoded);
    ASSERT_TRUE(decoded) << length;
    EXPECT_EQ(text_of(*decoded), data);
    data.push_back(static_cast<char>(length * 37 + 11));
  }
}

TEST(Base64, StrictDecoderRefusesEverythingButTheCanonicalForm) {
  const std::string_view refused[] = {
      "Zg",         // padding missing
      "Zg=",        // padding short
      "Zm9v=",      // length not a multiple of 4
      "Zg==Zg==",   // padding in the middle
      "=Zg=",       // padding first
      "Z===",       // three padding characters
      "====",       // nothing but padding
      "Zh==",       // unused low bits set (canonical is Zg==)
      "Zm9=",       // unused low bits set (canonical is Zm8=)
      "Zm9v\n",     // line break
      " Zm9v",      // leading space
      "Zm 9v",      // inner space
      "-_-_",       // URL-safe alphabet
      std::string_view("Zm9v\0\0\0\0", 8),
      "Zm9\xc3\xa9",  // non-ASCII
  };
  for (std::string_view text : refused) {
    EXPECT_FALSE(base64_decode(text)) << "accepted: " << text;
  }
}

}  // namespace
}  // namespace korvane::crypto
