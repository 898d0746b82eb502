#include "crypto/envelope.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

#include <openssl/evp.h>

#include "crypto/base64.h"
#include "platform/random.h"

namespace korvane::crypto {

namespace {

constexpr std::string_view kCipherUnavailable = "The local data-protection cipher is unavailable.";
constexpr std::string_view kEncryptFailed = "The local payload could not be encrypted.";
constexpr std::string_view kUnsupportedFormat =
    "The protected local payload uses an unsupported encryption format.";
constexpr std::string_view kInvalidData = "The protected local payload contains invalid encrypted data.";
constexpr std::string_view kIncomplete = "The protected local payload is incomplete.";
constexpr std::string_view kIntegrityFailed =
    "The protected local payload failed integrity verification.";

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

std::unexpected<std::string> fail(std::string_view message) {
  return std::unexpected(std::string(message));
}

bool fits_int(std::size_t size) { return size <= static_cast<std::size_t>(INT_MAX); }

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// A context keyed for AES-256-GCM with a 12-byte nonce, or null. The EVP
// context keeps its own copy of the key schedule and wipes it when freed.
CipherContext make_gcm_context(const DataProtectionKey& key, const unsigned char* nonce,
                               bool encrypt) {
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return nullptr;
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kEnvelopeNonceSize),
                          nullptr) != 1 ||
      EVP_CIPHER_CTX_get_key_length(ctx.get()) != static_cast<int>(key.bytes.size()) ||
      EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, key.bytes.data(), nonce, -1) != 1) {
    return nullptr;
  }
  return ctx;
}

}  // namespace

std::expected<std::string, std::string> encrypt_payload(const DataProtectionKey& key,
                                                         std::span<const unsigned char> plaintext,
                                                         std::string_view context) {
  if (!fits_int(plaintext.size()) || !fits_int(context.size())) return fail(kEncryptFailed);

  // nonce | ciphertext | tag, built in place.
  SecureBytes body(kEnvelopeNonceSize + plaintext.size() + kEnvelopeTagSize);
  unsigned char* nonce = body.data();
  unsigned char* ciphertext = nonce + kEnvelopeNonceSize;
  unsigned char* tag = ciphertext + plaintext.size();
  if (!platform::fill_random(std::span(nonce, kEnvelopeNonceSize))) return fail(kEncryptFailed);

  CipherContext ctx = make_gcm_context(key, nonce, true);
  if (!ctx) return fail(kCipherUnavailable);

  int written = 0;
  if (!context.empty() &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &written, bytes_of(context), static_cast<int>(context.size())) != 1) {
    return fail(kEncryptFailed);
  }
  int produced = 0;
  if (!plaintext.empty()) {
    if (EVP_EncryptUpdate(ctx.get(), ciphertext, &produced, plaintext.data(),
                          static_cast<int>(plaintext.size())) != 1) {
      return fail(kEncryptFailed);
    }
  }
  int final_len = 0;
  if (EVP_EncryptFinal_ex(ctx.get(), ciphertext + produced, &final_len) != 1 ||
      static_cast<std::size_t>(produced + final_len) != plaintext.size() ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kEnvelopeTagSize), tag) != 1) {
    return fail(kEncryptFailed);
  }

  std::string envelope(ENVELOPE_PREFIX);
  envelope += base64_encode(body.span());
  return envelope;
}

std::expected<SecureBytes, std::string> decrypt_payload(const DataProtectionKey& key,
                                                        std::string_view envelope,
                                                        std::string_view context) {
  if (!envelope.starts_with(ENVELOPE_PREFIX)) return fail(kUnsupportedFormat);
  auto body = base64_decode(envelope.substr(ENVELOPE_PREFIX.size()));
  if (!body) return fail(kInvalidData);
  if (body->size() <= kEnvelopeNonceSize) return fail(kIncomplete);

  const unsigned char* nonce = body->data();
  CipherContext ctx = make_gcm_context(key, nonce, false);
  if (!ctx) return fail(kCipherUnavailable);

  // Everything past the nonce is ciphertext and tag; too short for a tag is
  // an integrity failure like any other alteration.
  const std::size_t sealed_size = body->size() - kEnvelopeNonceSize;
  if (sealed_size < kEnvelopeTagSize || !fits_int(sealed_size) || !fits_int(context.size())) {
    return fail(kIntegrityFailed);
  }
  const std::size_t ciphertext_size = sealed_size - kEnvelopeTagSize;
  const unsigned char* ciphertext = nonce + kEnvelopeNonceSize;
  std::array<unsigned char, kEnvelopeTagSize> tag{};
  std::copy_n(ciphertext + ciphertext_size, kEnvelopeTagSize, tag.begin());

  SecureBytes plaintext(ciphertext_size);
  int written = 0;
  if (!context.empty() &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &written, bytes_of(context), static_cast<int>(context.size())) != 1) {
    return fail(kIntegrityFailed);
  }
  int produced = 0;
  if (ciphertext_size > 0 &&
      EVP_DecryptUpdate(ctx.get(), plaintext.data(), &produced, ciphertext,
                        static_cast<int>(ciphertext_size)) != 1) {
    return fail(kIntegrityFailed);
  }
  int final_len = 0;
  unsigned char no_output = 0;  // GCM's final step writes nothing, but wants a buffer
  unsigned char* tail = plaintext.empty() ? &no_output : plaintext.data() + produced;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kEnvelopeTagSize),
                          tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), tail, &final_len) != 1 ||
      static_cast<std::size_t>(produced + final_len) != ciphertext_size) {
    // `plaintext` is wiped as it goes; nothing unverified leaves this function.
    return fail(kIntegrityFailed);
  }
  return plaintext;
}

}  // namespace korvane::crypto
