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

// The cipher fetched from the default provider once: handing OpenSSL 3 the
// legacy EVP_aes_256_gcm() makes every initialisation fetch it again (a
// provider and parameter lookup per envelope). Never freed; it lives as long
// as the library does.
const EVP_CIPHER* gcm_cipher() {
  static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  return fetched != nullptr ? fetched : EVP_aes_256_gcm();
}

// A context keyed for AES-256-GCM, or null. GCM's default nonce length is
// the envelope's 12 bytes. The EVP context keeps its own copy of the key
// schedule and wipes it when freed.
CipherContext make_gcm_context(const DataProtectionKey& key, const unsigned char* nonce, bool encrypt) {
  static_assert(kEnvelopeNonceSize == 12);
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_CipherInit_ex(ctx.get(), gcm_cipher(), nullptr, key.bytes.data(), nonce, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_get_key_length(ctx.get()) != static_cast<int>(key.bytes.size()) ||
      EVP_CIPHER_CTX_get_iv_length(ctx.get()) != static_cast<int>(kEnvelopeNonceSize)) {
    return nullptr;
  }
  return ctx;
}

// Ciphertext is encrypted and Base64-encoded piece by piece, so no second
// copy of a large payload is made. Pieces are a multiple of 3 bytes long,
// which lets their encodings join into one.
constexpr std::size_t kSealPiece = 3 * 1024;

}  // namespace

std::expected<std::string, std::string> encrypt_payload(const DataProtectionKey& key,
                                                         std::span<const unsigned char> plaintext,
                                                         std::string_view context) {
  if (!fits_int(context.size())) return fail(kEncryptFailed);

  std::array<unsigned char, kEnvelopeNonceSize> nonce{};
  if (!platform::fill_random(nonce)) return fail(kEncryptFailed);

  CipherContext ctx = make_gcm_context(key, nonce.data(), true);
  if (!ctx) return fail(kCipherUnavailable);

  int written = 0;
  if (!context.empty() &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &written, bytes_of(context), static_cast<int>(context.size())) != 1) {
    return fail(kEncryptFailed);
  }

  std::string envelope;
  envelope.reserve(ENVELOPE_PREFIX.size() +
                   base64_encoded_size(kEnvelopeNonceSize + plaintext.size() + kEnvelopeTagSize));
  envelope.append(ENVELOPE_PREFIX);
  append_base64(envelope, nonce);  // 12 bytes: a whole number of groups

  // The last piece keeps room for the tag, which is encoded together with it.
  std::array<unsigned char, kSealPiece + kEnvelopeTagSize> piece{};
  std::size_t offset = 0;
  for (;;) {
    const std::size_t size = std::min(kSealPiece, plaintext.size() - offset);
    int produced = 0;
    if (size > 0 && EVP_EncryptUpdate(ctx.get(), piece.data(), &produced, plaintext.data() + offset,
                                      static_cast<int>(size)) != 1) {
      return fail(kEncryptFailed);
    }
    if (static_cast<std::size_t>(produced) != size) return fail(kEncryptFailed);  // GCM is a stream mode
    offset += size;
    if (offset == plaintext.size()) {
      int final_len = 0;
      if (EVP_EncryptFinal_ex(ctx.get(), piece.data() + size, &final_len) != 1 || final_len != 0 ||
          EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kEnvelopeTagSize),
                              piece.data() + size) != 1) {
        return fail(kEncryptFailed);
      }
      append_base64(envelope, std::span(piece.data(), size + kEnvelopeTagSize));
      return envelope;
    }
    append_base64(envelope, std::span(piece.data(), size));
  }
}

std::expected<SecureBytes, std::string> decrypt_payload(const DataProtectionKey& key,
                                                        std::string_view envelope,
                                                        std::string_view context) {
  if (!envelope.starts_with(ENVELOPE_PREFIX)) return fail(kUnsupportedFormat);
  const std::string_view encoded = envelope.substr(ENVELOPE_PREFIX.size());

  // The nonce is a whole number of Base64 groups, so it and the sealed bytes
  // after it decode apart: the sealed bytes land where they are decrypted,
  // with no copy and no move of the plaintext afterwards.
  constexpr std::size_t kNonceText = base64_encoded_size(kEnvelopeNonceSize);
  static_assert(kEnvelopeNonceSize % 3 == 0);
  const auto decoded_size = base64_decoded_size(encoded);
  if (!decoded_size) return fail(kInvalidData);
  if (encoded.size() <= kNonceText) {
    // Too short to hold anything past a nonce: still refused as invalid
    // first when it is not Base64 at all.
    if (!base64_decode(encoded)) return fail(kInvalidData);
    return fail(kIncomplete);
  }
  const std::string_view nonce_text = encoded.substr(0, kNonceText);
  const std::string_view sealed_text = encoded.substr(kNonceText);
  std::array<unsigned char, kEnvelopeNonceSize> nonce{};
  // Padding in the nonce's groups (the middle of the text) decodes short of
  // 12 bytes and is refused here.
  if (!base64_decode_into(nonce_text, nonce)) return fail(kInvalidData);
  const std::size_t sealed_size = *decoded_size - kEnvelopeNonceSize;
  SecureBytes sealed = SecureBytes::for_writing(sealed_size);
  if (!base64_decode_into(sealed_text, sealed.span())) return fail(kInvalidData);

  CipherContext ctx = make_gcm_context(key, nonce.data(), false);
  if (!ctx) return fail(kCipherUnavailable);

  // Too short for a tag is an integrity failure like any other alteration.
  if (sealed_size < kEnvelopeTagSize || !fits_int(sealed_size) || !fits_int(context.size())) {
    return fail(kIntegrityFailed);
  }
  const std::size_t ciphertext_size = sealed_size - kEnvelopeTagSize;
  unsigned char* ciphertext = sealed.data();
  std::array<unsigned char, kEnvelopeTagSize> tag{};
  std::copy_n(ciphertext + ciphertext_size, kEnvelopeTagSize, tag.begin());

  int written = 0;
  if (!context.empty() &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &written, bytes_of(context), static_cast<int>(context.size())) != 1) {
    return fail(kIntegrityFailed);
  }
  // Decrypted in place; `sealed` is wiped when it goes, so nothing
  // unverified survives a failure.
  int produced = 0;
  if (ciphertext_size > 0 && EVP_DecryptUpdate(ctx.get(), ciphertext, &produced, ciphertext,
                                               static_cast<int>(ciphertext_size)) != 1) {
    return fail(kIntegrityFailed);
  }
  int final_len = 0;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kEnvelopeTagSize), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), ciphertext + produced, &final_len) != 1 ||
      static_cast<std::size_t>(produced + final_len) != ciphertext_size) {
    return fail(kIntegrityFailed);
  }
  sealed.shrink_to(ciphertext_size);  // drops the tag
  return sealed;
}

}  // namespace korvane::crypto
