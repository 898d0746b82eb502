/*
 * Keeps the refresh token in the operating system vault, as a small JSON text under the device id,
 * and the access token only in a process-wide cache. Storing writes the vault first and then the
 * cache; loading reads the text, parses it and rewrites an entry that still holds an access token;
 * deleting empties the cache before the vault entry. The vault and the cache have separate locks,
 * which are taken one after the other and never nested. Buffers that held a token are wiped after
 * use.
 */
#include "auth/session_vault.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "common/json_reader.h"
#include "common/json_writer.h"
#include "crypto/secure_bytes.h"

namespace korvane::auth {

namespace {

// Every open-and-access step on the session entry; never held while parsing
// or while touching the token cache.
std::mutex& session_vault_lock() {
  static std::mutex lock;
  return lock;
}

// An empty token means none is held in memory, as at start-up and after delete_session_secret.
struct AccessTokenCache {
  std::mutex lock;
  std::optional<std::string> token;
};

AccessTokenCache& access_token_cache() {
  static AccessTokenCache cache;
  return cache;
}

DesktopAuthError vault_unavailable() {
  return auth_error("DESKTOP_VAULT_UNAVAILABLE", "The operating system credential vault is unavailable.");
}

DesktopAuthError invalid_saved_session() {
  return auth_error("DESKTOP_SESSION_INVALID", "The saved desktop session is invalid. Sign in again.");
}

void wipe_optional(std::optional<std::string>& text) {
  if (text) crypto::wipe(*text);
}

}  // namespace

StoredSessionSecret::~StoredSessionSecret() {
  crypto::wipe(refresh_token);
  wipe_optional(access_token);
}

std::optional<std::string> write_stored_session_secret(std::string_view refresh_token) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["refreshToken"] = std::string(refresh_token);
  auto text = common::write_json(object);
  // get_ref reaches the string inside the document, so the wipe hits that copy itself. The
  // returned text still holds the token, and the caller has to wipe it.
  crypto::wipe(object["refreshToken"].get_ref<std::string&>());
  return text;
}

std::optional<StoredSessionSecret> parse_stored_session_secret(std::string_view text) {
  auto value = common::read_json(text);
  if (!value || !value->is_object()) return std::nullopt;
  const auto refresh = value->find("refreshToken");
  const auto access = value->find("accessToken");
  std::optional<StoredSessionSecret> secret;
  // An access token may be absent, null or a string; another type, such as a number, makes the
  // whole entry invalid even when its refresh token is good.
  const bool access_usable = access == value->end() || access->is_null() || access->is_string();
  if (refresh != value->end() && refresh->is_string() && access_usable) {
    secret.emplace();
    secret->refresh_token = refresh->get<std::string>();
    if (access != value->end() && access->is_string()) secret->access_token = access->get<std::string>();
  }
  // The parsed document held copies of the tokens.
  for (const auto& token : {refresh, access}) {
    // Runs for a rejected entry too, so a token next to an unusable member is also cleared.
    if (token != value->end() && token->is_string()) crypto::wipe(token->get_ref<std::string&>());
  }
  return secret;
}

void set_cached_access_token(std::optional<std::string> token) {
  AccessTokenCache& cache = access_token_cache();
  std::lock_guard guard(cache.lock);
  // The old token is wiped before the assignment, which could otherwise release its buffer with
  // the text still in it.
  wipe_optional(cache.token);
  cache.token = std::move(token);
}

std::optional<std::string> cached_access_token() {
  AccessTokenCache& cache = access_token_cache();
  std::lock_guard guard(cache.lock);
  // Hands out a copy made under the lock, so a later change of the cache does not affect it.
  return cache.token;
}

std::expected<void, DesktopAuthError> save_session_secret(platform::CredentialVault& vault,
                                                          std::string_view device_id,
                                                          std::string_view refresh_token) {
  auto text = write_stored_session_secret(refresh_token);
  if (!text) {
    return std::unexpected(
        auth_error("DESKTOP_SESSION_INVALID", "The secure desktop session could not be encoded."));
  }
  // Starts as success. Failures are stored here rather than returned at once, so that every path
  // reaches the wipe of the encoded text below.
  std::expected<void, DesktopAuthError> result;
  {
    std::lock_guard guard(session_vault_lock());
    auto entry = vault.open_entry(kSessionVaultService, device_id);
    if (!entry) {
      result = std::unexpected(vault_unavailable());
    } else if (!vault.write_secret(*entry, *text)) {
      result = std::unexpected(auth_error("DESKTOP_VAULT_WRITE_FAILED",
                                          "The session could not be saved to the operating system credential vault."));
    }
  }
  crypto::wipe(*text);
  return result;
}

std::expected<void, DesktopAuthError> store_session_secret(platform::CredentialVault& vault,
                                                           std::string_view device_id,
                                                           const SessionTokens& tokens) {
  auto saved = save_session_secret(vault, device_id, tokens.refresh_token);
  // When the vault write fails the cache keeps its previous token, so a new access token is never
  // cached without its refresh token being saved.
  if (!saved) return saved;
  set_cached_access_token(tokens.access_token);
  return {};
}

std::expected<std::optional<std::string>, DesktopAuthError> load_session_secret(platform::CredentialVault& vault,
                                                                                std::string_view device_id) {
  // Declared outside the block so that the lock is released before the text is parsed.
  std::optional<std::string> text;
  {
    std::lock_guard guard(session_vault_lock());
    auto entry = vault.open_entry(kSessionVaultService, device_id);
    if (!entry) return std::unexpected(vault_unavailable());
    auto read = vault.read_secret(*entry);
    if (!read) {
      return std::unexpected(auth_error("DESKTOP_VAULT_READ_FAILED",
                                        "The saved session could not be read from the operating system credential vault."));
    }
    text = std::move(*read);
  }
  // No entry is a normal answer, not an error: there is simply no saved session.
  if (!text) return std::optional<std::string>();

  auto secret = parse_stored_session_secret(*text);
  crypto::wipe(*text);
  if (!secret) return std::unexpected(invalid_saved_session());
  // An entry such as {"refreshToken": "r"} ends here. The token is copied out because the secret
  // wipes its own strings when it goes out of scope.
  if (!secret->access_token) return std::optional<std::string>(secret->refresh_token);

  // An entry of an older release: keep its access token in memory only.
  set_cached_access_token(*secret->access_token);
  // Saving writes the refresh token alone, which removes the access token from the vault. It takes
  // the vault lock again, so the read above must have let go of it. If this write fails the load
  // fails too, although the token was read.
  auto rewritten = save_session_secret(vault, device_id, secret->refresh_token);
  if (!rewritten) return std::unexpected(std::move(rewritten.error()));
  return std::optional<std::string>(secret->refresh_token);
}

std::expected<void, DesktopAuthError> delete_session_secret(platform::CredentialVault& vault,
                                                            std::string_view device_id) {
  // Done first, so the access token is gone from memory even when the vault cannot be opened or
  // refuses the delete.
  set_cached_access_token(std::nullopt);
  std::lock_guard guard(session_vault_lock());
  auto entry = vault.open_entry(kSessionVaultService, device_id);
  if (!entry) return std::unexpected(vault_unavailable());
  if (!vault.delete_secret(*entry)) {
    return std::unexpected(auth_error("DESKTOP_VAULT_DELETE_FAILED",
                                      "The saved session could not be removed from the operating system credential vault."));
  }
  return {};
}

}  // namespace korvane::auth
