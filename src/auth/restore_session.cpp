#include "auth/restore_session.h"

#include <mutex>
#include <variant>

#include "auth/authorized_request.h"
#include "auth/cloud_call.h"
#include "cloud/cloud_client.h"
#include "auth/cloud_error.h"
#include "auth/session_calls.h"
#include "auth/session_generation.h"
#include "auth/session_vault.h"
#include "auth/unix_clock.h"
#include "auth/workstation_binding.h"
#include "crypto/secure_bytes.h"
#include "database/device_link.h"
#include "database/session_profile_store.h"

namespace korvane::auth {

namespace {

using Restored = std::expected<std::optional<DesktopSession>, DesktopAuthError>;

// What an online attempt gives: the cloud's session, and new tokens when the
// attempt was a refresh.
struct OnlineSession {
  ApiSession session;
  std::optional<SessionTokens> tokens;
};
using Attempt = std::expected<OnlineSession, CloudRequestError>;

DesktopAuthError restore_failed() {
  return auth_error("DESKTOP_SESSION_INVALID", "The desktop session could not be restored.");
}

bool is_unauthorized(const CloudRequestError& error) {
  const auto* api = std::get_if<CloudApiError>(&error);
  return api != nullptr && api->status == 401;
}

Attempt check_with_access_token(cloud::CloudClient& client, const cloud::ApiBase& api,
                                const std::string& access_token) {
  auto reply = send_with_access_token(client, cloud::HttpMethod::Get, cloud::api_address(api, "auth/me"),
                                      access_token, nullptr);
  if (!reply) return std::unexpected(CloudUnreachable{});
  if (reply->status < 200 || reply->status > 299) return std::unexpected(read_api_error(*reply));
  auto session = read_session_response(*reply);
  if (!session) return std::unexpected(CloudInvalidResponse{});
  return OnlineSession{std::move(*session), std::nullopt};
}

Attempt refresh(cloud::CloudClient& client, const cloud::ApiBase& api, std::string_view refresh_token) {
  auto refreshed = refresh_cloud_session(client, api, refresh_token);
  if (!refreshed) return std::unexpected(std::move(refreshed.error()));
  return OnlineSession{std::move(refreshed->session), std::move(refreshed->tokens)};
}

// Accepts the cloud's answer; each failure is returned, nothing undone. Runs
// under the generation lock.
Restored accept_online_session(database::Database& database, platform::CredentialVault& vault,
                               std::string_view device_id, const OnlineSession& online) {
  DesktopSession session = session_from_api_session(online.session, SessionConnection::Online);
  if (auto bound = ensure_workstation_property(database, session); !bound) {
    return std::unexpected(std::move(bound.error()));
  }
  if (online.tokens) {
    if (auto stored = store_session_secret(vault, device_id, *online.tokens); !stored) {
      return std::unexpected(std::move(stored.error()));
    }
  }
  auto now = current_unix_seconds();
  if (!now) return std::unexpected(std::move(now.error()));
  if (auto saved = database::save_session_profile(database, profile_from_session(session, *now)); !saved) {
    return std::unexpected(local_error(std::move(saved.error())));
  }
  return std::optional<DesktopSession>(std::move(session));
}

Restored as_restored(std::expected<DesktopSession, DesktopAuthError> session) {
  if (!session) return std::unexpected(std::move(session.error()));
  return std::optional<DesktopSession>(std::move(*session));
}

}  // namespace

std::expected<DesktopSession, DesktopAuthError> restore_offline_session_at(const database::LocalSessionProfile& profile,
                                                                           std::uint64_t now) {
  const std::uint64_t validated_at = read_last_validated_at(profile.last_validated_at);
  const std::uint64_t elapsed = validated_at > now ? 0 : now - validated_at;
  if (elapsed > kOfflineSessionMaxAgeSecs) {
    return std::unexpected(auth_error("DESKTOP_ONLINE_VERIFICATION_REQUIRED",
                                      "Connect to the internet to verify this workstation session."));
  }
  return session_from_profile(profile);
}

std::expected<DesktopSession, DesktopAuthError> restore_offline_session(const database::LocalSessionProfile& profile) {
  auto now = current_unix_seconds();
  if (!now) return std::unexpected(std::move(now.error()));
  return restore_offline_session_at(profile, *now);
}

Restored restore_desktop_session(database::Database& database, platform::CredentialVault& vault,
                                 std::string_view api_base_url) {
  // A restore may spend the stored refresh token, so it reads and spends it
  // under the refresh lock: a second restore (or a command's refresh) then
  // finds the rotated token and the cached access token instead of spending
  // the old token again, which the cloud would refuse and end the session.
  std::lock_guard refreshing(session_refresh_lock());
  // Whatever this restore keeps, clears or answers belongs to the session it
  // read here: a sign-out or another user's sign-in meanwhile voids it.
  const SessionGeneration noted = note_session_generation();
  auto device_id = database::read_device_id(database);
  if (!device_id) return std::unexpected(local_error(std::move(device_id.error())));
  auto refresh_token = load_session_secret(vault, *device_id);
  if (!refresh_token) return std::unexpected(std::move(refresh_token.error()));
  if (!*refresh_token) return std::optional<DesktopSession>();
  struct Wipe {
    std::string& text;
    ~Wipe() { crypto::wipe(text); }
  } wipe_refresh_token{**refresh_token};

  auto profile = database::load_session_profile(database);
  if (!profile) return std::unexpected(local_error(std::move(profile.error())));
  if (!*profile) {
    // A vault entry without its profile cannot be used: drop it.
    SessionGenerationLock held;
    if (!held.unchanged_since(noted)) return std::unexpected(sign_in_required_error());
    if (auto deleted = delete_session_secret(vault, *device_id); !deleted) {
      return std::unexpected(std::move(deleted.error()));
    }
    return std::optional<DesktopSession>();
  }
  auto client = open_cloud_client(*device_id);
  if (!client) return std::unexpected(std::move(client.error()));
  // An unusable address, or another cloud's, fails as the first attempt
  // would with an address it cannot build: nothing is sent or cleared.
  const auto api = read_api_base(api_base_url);
  if (!api) return std::unexpected(restore_failed());

  const auto offline = [&]() -> Restored {
    SessionGenerationLock held;
    if (!held.unchanged_since(noted)) return std::unexpected(sign_in_required_error());
    return as_restored(restore_offline_session(**profile));
  };

  Attempt attempt = [&]() -> Attempt {
    if (auto access_token = cached_access_token()) {
      Attempt checked = check_with_access_token(*client, *api, *access_token);
      crypto::wipe(*access_token);
      return checked;
    }
    return refresh(*client, *api, **refresh_token);
  }();

  if (!attempt) {
    if (std::holds_alternative<CloudUnreachable>(attempt.error())) return offline();
    if (!is_unauthorized(attempt.error())) return std::unexpected(restore_failed());
    attempt = refresh(*client, *api, **refresh_token);
    if (!attempt) {
      if (std::holds_alternative<CloudUnreachable>(attempt.error())) return offline();
      if (!is_unauthorized(attempt.error())) return std::unexpected(restore_failed());
      // The cloud no longer accepts the refresh token: the session is over.
      SessionGenerationLock held;
      if (!held.unchanged_since(noted)) return std::unexpected(sign_in_required_error());
      if (auto deleted = delete_session_secret(vault, *device_id); !deleted) {
        return std::unexpected(std::move(deleted.error()));
      }
      if (auto cleared = database::clear_session_profile(database); !cleared) {
        return std::unexpected(local_error(std::move(cleared.error())));
      }
      return std::optional<DesktopSession>();
    }
  }

  std::optional<Restored> accepted;
  {
    SessionGenerationLock held;
    if (held.unchanged_since(noted)) accepted = accept_online_session(database, vault, *device_id, *attempt);
  }
  if (!accepted) {
    // Rotated tokens of a session that ended meanwhile: end it at the cloud.
    if (attempt->tokens) logout_cloud_session(*client, *api, attempt->tokens->refresh_token);
    return std::unexpected(sign_in_required_error());
  }
  return std::move(*accepted);
}

}  // namespace korvane::auth
