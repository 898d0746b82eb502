/*
 * Passes text to the envelope functions as raw bytes and back, with no JSON check or quoting, so
 * an empty text seals and opens too. Errors from the envelope are handed on as they are.
 */
#include "crypto/protected_text.h"

#include "crypto/envelope.h"
#include "crypto/secure_bytes.h"

namespace korvane::crypto {

std::expected<std::string, std::string> protect_text(const DataProtectionKey& key, std::string_view plaintext,
                                                     std::string_view context) {
  return encrypt_payload(key, {reinterpret_cast<const unsigned char*>(plaintext.data()), plaintext.size()},
                         context);
}

std::expected<std::string, std::string> unprotect_text(const DataProtectionKey& key, std::string_view envelope,
                                                        std::string_view context) {
  auto plaintext = decrypt_payload(key, envelope, context);
  if (!plaintext) return std::unexpected(std::move(plaintext.error()));
  // Copies by explicit length, so zero bytes inside the text survive. The decrypted buffer is
  // wiped on return, but this copy is not.
  return std::string(reinterpret_cast<const char*>(plaintext->data()), plaintext->size());
}

}  // namespace korvane::crypto
