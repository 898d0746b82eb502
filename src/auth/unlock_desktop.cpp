/*
 * Unlocks a workstation offline through a chain of checks that stops at the first failure. The
 * device id read from the database picks the vault entry holding the verifier, and the password is
 * checked against that. The session profile is loaded only after the password has matched, so a
 * wrong password gets the same answer whether or not a session is saved. restore_offline_session
 * then decides the final result.
 */
#include "auth/unlock_desktop.h"

#include "auth/credential_bounds.h"
#include "auth/restore_session.h"
#include "auth/unlock_verifier.h"
#include "crypto/secure_bytes.h"
#include "database/device_link.h"
#include "database/session_profile_store.h"

namespace korvane::auth {

std::expected<DesktopSession, DesktopAuthError> unlock_desktop(database::Database& database,
                                                               platform::CredentialVault& vault,
                                                               std::string_view password) {
  // Argon2 hashes whatever it is given: megabytes from the page are refused
  // as any password nobody could have signed in with.
  if (password.empty() || password.size() > kMaximumPasswordBytes) {
    return std::unexpected(
        auth_error("DESKTOP_UNLOCK_INVALID", "Enter your account password to unlock this workstation."));
  }
  auto device_id = database::read_device_id(database);
  if (!device_id) return std::unexpected(local_error(std::move(device_id.error())));
  auto entry = vault.open_entry(kUnlockVaultService, *device_id);
  if (!entry) return std::unexpected(unlock_vault_unavailable());
  auto verifier = vault.read_secret(*entry);
  if (!verifier) {
    return std::unexpected(
        auth_error("DESKTOP_VAULT_READ_FAILED", "The workstation unlock verifier could not be read."));
  }
  // The outer result failing means the vault could not be read; an empty value inside it means no
  // verifier was ever stored or it was deleted.
  if (!*verifier) {
    return std::unexpected(auth_error("DESKTOP_ONLINE_VERIFICATION_REQUIRED",
                                      "Sign in online once to enable secure offline unlocking."));
  }
  // verify_unlock_password would return false for a malformed string as well; testing the form
  // first keeps a damaged entry from being reported as a wrong password.
  if (!is_phc_string(**verifier)) {
    return std::unexpected(
        auth_error("DESKTOP_UNLOCK_INVALID", "The saved workstation unlock verifier is invalid. Sign in again."));
  }
  const bool verified = verify_unlock_password(**verifier, password);
  // Wiped before the result is looked at, so this copy is gone on both branches.
  crypto::wipe(**verifier);
  if (!verified) {
    return std::unexpected(auth_error("DESKTOP_UNLOCK_DENIED", "That password does not unlock this workstation."));
  }
  auto profile = database::load_session_profile(database);
  if (!profile) return std::unexpected(local_error(std::move(profile.error())));
  if (!*profile) {
    return std::unexpected(
        auth_error("DESKTOP_AUTH_REQUIRED", "The saved session is no longer available. Sign in again."));
  }
  return restore_offline_session(**profile);
}

}  // namespace korvane::auth
