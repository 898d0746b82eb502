/*
 * Turns a session profile into JSON and seals it, and does the reverse when opening. The context
 * passed to unprotect_record must equal the one given to protect_record, or decryption fails
 * before any parsing. Envelope errors reach the caller unchanged, while serialising and parsing
 * errors are replaced by fixed messages.
 */
#include "crypto/protected_record.h"

#include "crypto/envelope.h"
#include "crypto/secure_bytes.h"

namespace korvane::crypto {

namespace {

constexpr std::string_view kEncodeFailed = "The protected local record could not be encoded.";
constexpr std::string_view kInvalidRecord = "The protected local record is invalid.";

}  // namespace

std::expected<std::string, std::string> protect_record(const DataProtectionKey& key,
                                                       const auth::LocalSessionProfile& profile,
                                                       std::string_view context) {
  auto plaintext = auth::serialize_local_session_profile(profile);
  if (!plaintext) return std::unexpected(std::string(kEncodeFailed));
  auto envelope = encrypt_payload(
      key, {reinterpret_cast<const unsigned char*>(plaintext->data()), plaintext->size()}, context);
  // The envelope is already built or refused by now, so the plain JSON is cleared on both
  // outcomes.
  wipe(*plaintext);
  return envelope;
}

std::expected<auth::LocalSessionProfile, std::string> unprotect_record(const DataProtectionKey& key,
                                                                       std::string_view envelope,
                                                                       std::string_view context) {
  auto plaintext = decrypt_payload(key, envelope, context);
  if (!plaintext) return std::unexpected(std::move(plaintext.error()));
  // The parser reads straight from the decrypted buffer, which wipes itself when this function
  // returns.
  auto profile = auth::parse_local_session_profile(
      {reinterpret_cast<const char*>(plaintext->data()), plaintext->size()});
  if (!profile) return std::unexpected(std::string(kInvalidRecord));
  return std::move(*profile);
}

}  // namespace korvane::crypto
