/*
 * Keeps the data-protection key in the operating system's credential vault as Base64 text, one
 * entry per device id under a fixed service name. Loading tells three outcomes apart: a key, an
 * empty optional when there is no entry, and an error message. Creating does not look for an
 * existing entry before it writes, so a caller that wants to keep a stored key has to load first.
 */
#include "crypto/data_key_vault.h"

#include <algorithm>

#include "crypto/base64.h"
#include "crypto/secure_bytes.h"
#include "platform/credential_vault.h"
#include "platform/random.h"

namespace korvane::crypto {

namespace {

constexpr std::string_view kVaultUnavailable =
    "The operating system credential vault is unavailable for local data protection.";
constexpr std::string_view kKeyReadFailed =
    "The local data-protection key could not be read from the operating system credential vault.";
constexpr std::string_view kKeyInvalid =
    "The local data-protection key stored in the credential vault is invalid.";
constexpr std::string_view kKeyInvalidLength =
    "The local data-protection key stored in the credential vault has an invalid length.";
constexpr std::string_view kKeySaveFailed =
    "The local data-protection key could not be saved to the operating system credential vault.";
// The random generator is not expected to fail; if it does, no key exists
// and nothing was written, which is what a failed save also means.
constexpr std::string_view kKeyGenerationFailed = kKeySaveFailed;

std::unexpected<std::string> fail(std::string_view message) {
  return std::unexpected(std::string(message));
}

}  // namespace

std::expected<std::optional<DataProtectionKey>, std::string> load_data_key(
    platform::CredentialVault& vault, std::string_view device_id) {
  auto entry = vault.open_entry(DATA_KEY_SERVICE, device_id);
  if (!entry) return fail(kVaultUnavailable);

  auto secret = vault.read_secret(*entry);
  if (!secret) return fail(kKeyReadFailed);
  if (!*secret) return std::optional<DataProtectionKey>{};

  auto decoded = base64_decode(**secret);
  // Wiped before the decoding is checked, so the error returns below don't leave the key's text in
  // this string.
  wipe(**secret);
  if (!decoded) return fail(kKeyInvalid);
  // Well-formed Base64 can still hold the wrong amount: 24 characters decoding to 16 bytes stop
  // here. The copy below relies on this check to stay inside the decoded buffer.
  if (decoded->size() != kDataKeySize) return fail(kKeyInvalidLength);

  DataProtectionKey key;
  std::copy_n(decoded->data(), kDataKeySize, key.bytes.begin());
  return std::optional<DataProtectionKey>(key);
}

std::expected<DataProtectionKey, std::string> create_data_key(platform::CredentialVault& vault,
                                                              std::string_view device_id) {
  DataProtectionKey key;
  if (!platform::fill_random(key.bytes)) return fail(kKeyGenerationFailed);

  auto entry = vault.open_entry(DATA_KEY_SERVICE, device_id);
  if (!entry) return fail(kVaultUnavailable);

  std::string text = base64_encode(key.bytes);
  auto written = vault.write_secret(*entry, text);
  // Comes before the result is looked at, so the text is cleared whether or not the write
  // succeeded.
  wipe(text);
  if (!written) return fail(kKeySaveFailed);
  return key;
}

}  // namespace korvane::crypto
