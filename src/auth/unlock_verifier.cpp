/*
 * Makes, checks, stores and removes the Argon2id string that a password is compared with when a
 * workstation is unlocked. create_unlock_verifier hashes first and only then opens the vault and
 * writes; verify_unlock_password takes a string its caller has read and tests its form before
 * Argon2 sees it. The small predicates each judge one "$" field or a part of one, and
 * is_phc_string walks the fields in their fixed order. The vault entry, found by
 * kUnlockVaultService and the device id, is the only lasting state.
 */
#include "auth/unlock_verifier.h"

#include <argon2.h>

#include <array>
#include <vector>

#include "crypto/secure_bytes.h"
#include "platform/random.h"

namespace korvane::auth {

namespace {

bool is_id_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }
bool is_b64_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
// Parameter values and salts may also hold "." and "-".
bool is_value_char(char c) { return is_b64_char(c) || c == '.' || c == '-'; }

template <typename Predicate>
bool all_of(std::string_view text, Predicate predicate) {
  for (const char c : text) {
    if (!predicate(c)) return false;
  }
  return true;
}

bool is_identifier(std::string_view text) { return !text.empty() && text.size() <= 32 && all_of(text, is_id_char); }

bool is_decimal(std::string_view text) {
  return !text.empty() && text.size() <= 10 && all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// Takes one "name=value" pair per round. For "m=19456,t=2,p=1" that is three rounds; "m=1," fails
// in its second, because the empty rest has no "=".
bool is_parameters(std::string_view text) {
  while (true) {
    const std::size_t comma = text.find(',');
    const std::string_view pair = text.substr(0, comma);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view value = pair.substr(equals + 1);
    if (!is_identifier(pair.substr(0, equals)) || value.empty() || value.size() > 64 ||
        !all_of(value, is_value_char)) {
      return false;
    }
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// Unpadded standard Base64 (a lone trailing character encodes nothing).
bool is_unpadded_b64(std::string_view text) {
  // Four characters carry three bytes, so a rest of 2 or 3 is a shortened last group: 16 bytes
  // take 22 characters and 32 bytes take 43. A rest of 1 holds only 6 bits, less than a byte.
  if (text.empty() || !all_of(text, is_b64_char) || text.size() % 4 == 1) return false;
  return true;
}

// Returns at least one field, even for empty text, so callers may read the first without a check.
// The views point into the caller's text and must not outlive it.
std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t dollar = text.find('$');
    fields.push_back(text.substr(0, dollar));
    if (dollar == std::string_view::npos) return fields;
    text.remove_prefix(dollar + 1);
  }
}

std::optional<argon2_type> argon2_variant(std::string_view id) {
  if (id == "argon2id") return Argon2_id;
  if (id == "argon2i") return Argon2_i;
  if (id == "argon2d") return Argon2_d;
  return std::nullopt;
}

}  // namespace

DesktopAuthError unlock_vault_unavailable() {
  return auth_error("DESKTOP_VAULT_UNAVAILABLE",
                    "The operating system credential vault is unavailable for workstation locking.");
}

bool is_phc_string(std::string_view text) {
  if (!text.starts_with('$')) return false;
  const std::vector<std::string_view> fields = split_fields(text.substr(1));
  // Index of the next unread field; each optional part moves it on only when present. "argon2id",
  // "v=19", "m=19456,t=2,p=1", salt and hash bring it to 5, the number of fields.
  std::size_t next = 0;
  if (!is_identifier(fields[next++])) return false;
  if (next < fields.size() && fields[next].starts_with("v=")) {
    if (!is_decimal(fields[next].substr(2))) return false;
    ++next;
  }
  // An "=" is enough to tell parameters from a salt, since is_value_char does not allow one in a
  // salt.
  if (next < fields.size() && fields[next].find('=') != std::string_view::npos) {
    if (!is_parameters(fields[next])) return false;
    ++next;
  }
  if (next < fields.size()) {
    const std::string_view salt = fields[next++];
    // The bounds count encoded characters, not bytes: a 16-byte salt is 22 characters here.
    if (salt.size() < 4 || salt.size() > 64 || !all_of(salt, is_value_char)) return false;
  }
  if (next < fields.size()) {
    if (!is_unpadded_b64(fields[next++])) return false;
  }
  // A field left over after the hash, as from a trailing "$", makes the whole string invalid.
  return next == fields.size();
}

std::optional<std::string> hash_unlock_password(std::string_view password) {
  std::array<unsigned char, kUnlockSaltBytes> salt{};
  if (!platform::fill_random(salt)) return std::nullopt;
  const std::size_t length = argon2_encodedlen(kUnlockPasses, kUnlockMemoryKib, kUnlockLanes, kUnlockSaltBytes,
                                               kUnlockHashBytes, Argon2_id);
  std::string encoded(length, '\0');
  const int result = argon2id_hash_encoded(kUnlockPasses, kUnlockMemoryKib, kUnlockLanes, password.data(),
                                           password.size(), salt.data(), salt.size(), kUnlockHashBytes,
                                           encoded.data(), encoded.size());
  crypto::wipe(salt);
  if (result != ARGON2_OK) return std::nullopt;
  // The length from argon2_encodedlen includes the terminating NUL. Left in, it would be stored as
  // part of the verifier and is_phc_string would refuse it as no Base64 character.
  encoded.resize(encoded.find('\0'));
  return encoded;
}

bool verify_unlock_password(const std::string& phc, std::string_view password) {
  // Also guarantees the leading "$", without which the substr(1) below would throw on an empty
  // string.
  if (!is_phc_string(phc)) return false;
  const auto variant = argon2_variant(split_fields(std::string_view(phc).substr(1)).front());
  if (!variant) return false;
  // argon2_verify recomputes with the string's own parameters and compares
  // every byte of the result without an early exit.
  return argon2_verify(phc.c_str(), password.data(), password.size(), *variant) == ARGON2_OK;
}

std::expected<void, DesktopAuthError> create_unlock_verifier(platform::CredentialVault& vault,
                                                             std::string_view device_id, std::string_view password) {
  // Hashed before the vault is touched, so a failed hash leaves an earlier verifier in place.
  auto verifier = hash_unlock_password(password);
  if (!verifier) {
    return std::unexpected(
        auth_error("DESKTOP_UNLOCK_SETUP_FAILED", "The workstation unlock verifier could not be created."));
  }
  auto entry = vault.open_entry(kUnlockVaultService, device_id);
  if (!entry) return std::unexpected(unlock_vault_unavailable());
  if (!vault.write_secret(*entry, *verifier)) {
    return std::unexpected(
        auth_error("DESKTOP_VAULT_WRITE_FAILED", "The workstation unlock verifier could not be saved securely."));
  }
  return {};
}

std::expected<void, DesktopAuthError> delete_unlock_verifier(platform::CredentialVault& vault,
                                                             std::string_view device_id) {
  auto entry = vault.open_entry(kUnlockVaultService, device_id);
  if (!entry) return std::unexpected(unlock_vault_unavailable());
  if (!vault.delete_secret(*entry)) {
    return std::unexpected(
        auth_error("DESKTOP_VAULT_DELETE_FAILED", "The workstation unlock verifier could not be removed."));
  }
  return {};
}

}  // namespace korvane::auth
