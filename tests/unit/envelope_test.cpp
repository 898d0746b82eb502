/*
 * Checks payload encryption from both sides: what is sealed opens again, damaged or foreign input
 * is refused with an exact message, and a separate OpenSSL decryption confirms the byte layout. An
 * envelope is the text prefix followed by the base64 of a 12-byte nonce, the ciphertext and a
 * 16-byte tag. The context is authenticated but not stored, so the caller must give the same bytes
 * again to open it. Refusals follow a fixed order: prefix, base64, length, then the tag. The tests
 * share helpers and constants but no changing state.
 */
#include "crypto/envelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "crypto/base64.h"

#include <openssl/evp.h>

namespace korvane::crypto {
namespace {

// The messages are written out here, so any change of wording in the implementation fails these
// tests.
constexpr std::string_view kUnsupported = "The protected local payload uses an unsupported encryption format.";
constexpr std::string_view kInvalidData = "The protected local payload contains invalid encrypted data.";
constexpr std::string_view kIncomplete = "The protected local payload is incomplete.";
constexpr std::string_view kIntegrity = "The protected local payload failed integrity verification.";

// Fills the key with seed, seed + 1 and so on, wrapping at 256. The result is repeatable, and keys
// from different seeds differ in every byte.
DataProtectionKey test_key(unsigned char seed) {
  DataProtectionKey key;
  for (std::size_t i = 0; i < key.bytes.size(); ++i) key.bytes[i] = static_cast<unsigned char>(seed + i);
  return key;
}

// The span only borrows the text, which must stay alive for as long as the span is used.
std::span<const unsigned char> bytes_of(std::string_view text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Copies by length, so zero bytes in the plaintext do not end the string.
std::string text_of(const SecureBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// An envelope whose body is `size` bytes of the given value.
std::string envelope_with_body(std::size_t size, unsigned char fill = 0x5a) {
  // The body is valid base64 that was never sealed, so it gets past the prefix and encoding checks
  // and meets only the length or tag check.
  const std::string body(size, static_cast<char>(fill));
  return std::string(ENVELOPE_PREFIX) + base64_encode(bytes_of(body));
}

TEST(Envelope, SealsAndOpensUnderTheSameKeyAndContext) {
  const DataProtectionKey key = test_key(1);
  // Sizes around the pieces in which ciphertext is encoded (3072 bytes).
  for (const std::string& plaintext : {std::string(), std::string("{\"a\":1}"), std::string(3071, 'x'),
                                       std::string(3072, 'y'), std::string(3073, 'z'), std::string(9217, 'w')}) {
    // The plaintext {"a":1} has 7 bytes, so the body has 35. Rounded up to 12 groups of three,
    // that gives 48 characters, and 55 with the prefix. The largest size, 9217, is three pieces of
    // 3072 and one byte over.
    auto envelope = encrypt_payload(key, bytes_of(plaintext), "operation:42");
    ASSERT_TRUE(envelope) << envelope.error();
    EXPECT_TRUE(envelope->starts_with("enc:v1:"));
    // 7 + 4 * ceil((n + 28) / 3) characters.
    EXPECT_EQ(envelope->size(), 7 + 4 * ((plaintext.size() + 28 + 2) / 3));
    auto opened = decrypt_payload(key, *envelope, "operation:42");
    ASSERT_TRUE(opened) << opened.error();
    EXPECT_EQ(text_of(*opened), plaintext);
  }
}

TEST(Envelope, EverySealingDrawsAFreshNonce) {
  const DataProtectionKey key = test_key(1);
  // Key, plaintext and context are the same in both calls, so only the nonce can make the results
  // differ. AES-GCM loses its protection if a nonce is used twice under one key.
  auto first = encrypt_payload(key, bytes_of("same"), "c");
  auto second = encrypt_payload(key, bytes_of("same"), "c");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
}

TEST(Envelope, DecryptChecksRunInOrderWithTheirOwnMessages) {
  const DataProtectionKey key = test_key(1);
  struct Case {
    std::string envelope;
    std::string_view message;
  };
  // The length check draws its line at the nonce: a body of 12 bytes or fewer is incomplete. From
  // 13 bytes on the failure counts as one of integrity, even below the 28 bytes that a nonce and a
  // tag need.
  const Case cases[] = {
      {"", kUnsupported},
      {"enc:v1", kUnsupported},
      {"enc:v2:AAAA", kUnsupported},
      {"ENC:V1:AAAA", kUnsupported},
      {"enc:v1:!!!!", kInvalidData},
      {"enc:v1:AAA", kInvalidData},
      {"enc:v1:AAAAAAAAAAAAAA==AAAA", kInvalidData},    // padding inside the nonce's groups
      {"enc:v1:AAAAAAAAAAA!AAAAAAAA", kInvalidData},    // a stray character in the nonce
      {"enc:v1:AAAAAAAAAAAAAAAAAA!A", kInvalidData},    // and past it
      {"enc:v1:AAAAAAAAAAAAAAA=", kIncomplete},         // 11 bytes
      {"enc:v1:", kIncomplete},                         // empty body
      {envelope_with_body(12), kIncomplete},            // a nonce and nothing else
      {envelope_with_body(13), kIntegrity},             // shorter than nonce + tag
      {envelope_with_body(27), kIntegrity},
      {envelope_with_body(28), kIntegrity},             // right size, wrong tag
      {envelope_with_body(64), kIntegrity},
  };
  for (const Case& c : cases) {
    auto opened = decrypt_payload(key, c.envelope, "ctx");
    ASSERT_FALSE(opened) << c.envelope;
    EXPECT_EQ(opened.error(), c.message) << c.envelope;
  }
}

TEST(Envelope, WrongContextWrongKeyOrAnyAlteredByteFailsIntegrity) {
  const DataProtectionKey key = test_key(1);
  auto envelope = encrypt_payload(key, bytes_of("{\"secret\":true}"), "snapshot:p:AREA:1");
  ASSERT_TRUE(envelope);

  // The envelope does not carry its context, so a wrong or empty one shows up only as a tag that
  // does not match, just as a wrong key does.
  EXPECT_EQ(decrypt_payload(key, *envelope, "snapshot:p:AREA:2").error(), kIntegrity);
  EXPECT_EQ(decrypt_payload(key, *envelope, "").error(), kIntegrity);
  EXPECT_EQ(decrypt_payload(test_key(2), *envelope, "snapshot:p:AREA:1").error(), kIntegrity);

  auto body = base64_decode(std::string_view(*envelope).substr(ENVELOPE_PREFIX.size()));
  ASSERT_TRUE(body);
  // Flip one bit in the nonce, the ciphertext and the last byte of the tag.
  for (const std::size_t index : {std::size_t{0}, std::size_t{12}, body->size() - 1}) {
    // Each round starts from a fresh copy, so exactly one bit is wrong. Index 12 is the first
    // ciphertext byte, as the nonce takes 0 to 11.
    std::string altered(reinterpret_cast<const char*>(body->data()), body->size());
    altered[index] = static_cast<char>(altered[index] ^ 0x01);
    // Encoding the altered bytes again keeps the base64 valid, so the refusal has to come from the
    // tag and not from the format check.
    const std::string tampered = std::string(ENVELOPE_PREFIX) + base64_encode(bytes_of(altered));
    EXPECT_EQ(decrypt_payload(key, tampered, "snapshot:p:AREA:1").error(), kIntegrity) << index;
  }
  // Cutting the tag short is also an integrity failure, not a format one.
  std::string truncated(reinterpret_cast<const char*>(body->data()), body->size() - 1);
  // The 15-byte plaintext makes a body of 43 bytes. The 42 that remain are well above the nonce's
  // 12, so this is not reported as incomplete.
  EXPECT_EQ(decrypt_payload(key, std::string(ENVELOPE_PREFIX) + base64_encode(bytes_of(truncated)),
                            "snapshot:p:AREA:1")
                .error(),
            kIntegrity);
}

TEST(Envelope, ContextBytesAreBoundExactlyAsGiven) {
  const DataProtectionKey key = test_key(9);
  // The context holds a two-byte UTF-8 character and ends in a space. The second decryption lacks
  // only that space, so trimming the context anywhere would make it succeed and fail the test.
  const std::string context = "operation:\xc3\xa9 id with spaces ";
  auto envelope = encrypt_payload(key, bytes_of("x"), context);
  ASSERT_TRUE(envelope);
  EXPECT_TRUE(decrypt_payload(key, *envelope, context));
  EXPECT_FALSE(decrypt_payload(key, *envelope, "operation:\xc3\xa9 id with spaces"));
}

// The layout is nonce | ciphertext | tag with the context as associated data:
// a plain AES-256-GCM decryption that knows nothing of our code opens it.
TEST(Envelope, BodyIsNonceCiphertextTagForStandardAesGcm) {
  const DataProtectionKey key = test_key(3);
  const std::string plaintext = "{\"k\":\"v\"}";
  const std::string context = "session-profile";
  auto envelope = encrypt_payload(key, bytes_of(plaintext), context);
  ASSERT_TRUE(envelope);
  auto body = base64_decode(std::string_view(*envelope).substr(7));
  ASSERT_TRUE(body);
  // Here that is 12 + 9 + 16 = 37 bytes. The pointer arithmetic below relies on this length, so
  // the test stops if it is wrong.
  ASSERT_EQ(body->size(), 12 + plaintext.size() + 16);

  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ASSERT_NE(ctx, nullptr);
  std::string out(plaintext.size(), '\0');
  int len = 0;
  int final_len = 0;
  const unsigned char* nonce = body->data();
  const unsigned char* ciphertext = nonce + 12;
  unsigned char tag[16];
  // The tag is copied because the OpenSSL control call takes a pointer to non-const data.
  std::copy_n(ciphertext + plaintext.size(), 16, tag);
  // No nonce length is set, since OpenSSL's default for GCM is 12 bytes, the size used here.
  EXPECT_EQ(EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce), 1);
  // A null output buffer tells OpenSSL that the input is associated data, which must be passed in
  // before any ciphertext.
  EXPECT_EQ(EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                              static_cast<int>(context.size())),
            1);
  EXPECT_EQ(EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len, ciphertext,
                              static_cast<int>(plaintext.size())),
            1);
  // The expected tag has to be set before the final call, which returns 1 only if the tag matches
  // the ciphertext and the context.
  EXPECT_EQ(EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag), 1);
  EXPECT_EQ(EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &final_len), 1);
  EVP_CIPHER_CTX_free(ctx);
  EXPECT_EQ(out, plaintext);
}

}  // namespace
}  // namespace korvane::crypto
