#include "auth/login_desktop.h"

#include "auth/authorized_request.h"
#include "auth/cloud_call.h"
#include "cloud/cloud_client.h"
#include "auth/login_request.h"
#include "auth/session_calls.h"
#include "auth/session_cookies.h"
#include "auth/session_generation.h"
#include "auth/session_vault.h"
#include "auth/unix_clock.h"
#include "auth/unlock_verifier.h"
#include "auth/workstation_binding.h"
#include "crypto/secure_bytes.h"
#include "database/device_link.h"
#include "database/session_profile_store.h"

namespace korvane::auth {

namespace {

bool is_success(std::uint16_t status) { return status >= 200 && status <= 299; }

// POST auth/login; no cookie. nullopt when no reply came (or the body could
// not be encoded).
std::optional<cloud::CloudReply> post_login(cloud::CloudClient& client, std::string address, const DesktopLoginRequest& login) {
  auto body = write_login_request(login);
  if (!body) return std::nullopt;
  cloud::CloudRequest request{cloud::HttpMethod::Post, std::move(address), std::nullopt, *body};
  auto reply = cloud::send_cloud_request(client, request);
  crypto::wipe(*body);
  if (!reply) return std::nullopt;
  return std::move(*reply);
}

// A sign-in the cloud accepted that the workstation could not finish.
struct UnfinishedSignIn {
  DesktopAuthError error;
  bool ends_cloud_session = false;  // the cloud is told to end the session it gave
};

// Binds the workstation and saves the profile, the session entry (with the
// access token) and the unlock verifier, under the generation lock: a
// refresh or restore of the session signed in before cannot write in
// between, and one that comes back later keeps nothing.
std::expected<void, UnfinishedSignIn> keep_signed_in_session(database::Database& database,
                                                            platform::CredentialVault& vault, std::string_view device_id,
                                                            const DesktopSession& session, const SessionTokens& tokens,
                                                            std::string_view password) {
  SessionGenerationLock held;
  if (auto bound = ensure_workstation_property(database, session); !bound) {
    return std::unexpected(UnfinishedSignIn{std::move(bound.error()), true});
  }
  auto now = current_unix_seconds();
  if (!now) return std::unexpected(UnfinishedSignIn{std::move(now.error())});
  // The session signed in before ends here.
  held.end_generation();
  if (auto saved = database::save_session_profile(database, profile_from_session(session, *now)); !saved) {
    return std::unexpected(UnfinishedSignIn{local_error(std::move(saved.error()))});
  }
  if (auto stored = store_session_secret(vault, device_id, tokens); !stored) {
    (void)database::clear_session_profile(database);
    return std::unexpected(UnfinishedSignIn{std::move(stored.error()), true});
  }
  if (auto verifier = create_unlock_verifier(vault, device_id, password); !verifier) {
    (void)delete_session_secret(vault, device_id);
    (void)database::clear_session_profile(database);
    return std::unexpected(UnfinishedSignIn{std::move(verifier.error()), true});
  }
  return {};
}

}  // namespace

std::expected<DesktopSession, DesktopAuthError> login_desktop(database::Database& database,
                                                              platform::CredentialVault& vault,
                                                              std::string_view api_base_url, std::string_view email,
                                                              std::string_view password, bool remember_device) {
  // The password's bounds first: a page could hand over megabytes.
  const bool password_fits = password.size() >= kMinimumPasswordBytes && password.size() <= kMaximumPasswordBytes;
  const auto normalized_email = password_fits ? normalize_login_email(email) : std::nullopt;
  if (!normalized_email || normalized_email->empty() || normalized_email->size() > kMaximumEmailBytes) {
    return std::unexpected(auth_error("DESKTOP_LOGIN_INVALID", "Enter a valid work email and password."));
  }
  auto device_id = database::read_device_id(database);
  if (!device_id) return std::unexpected(local_error(std::move(device_id.error())));
  auto client = open_cloud_client(*device_id);
  if (!client) return std::unexpected(std::move(client.error()));
  std::string workstation_name = workstation_name_from_environment();
  auto api = read_api_base(api_base_url);
  if (!api) return std::unexpected(std::move(api.error()));

  DesktopLoginRequest login{*normalized_email, std::string(password), remember_device, *device_id,
                            std::move(workstation_name)};
  auto reply = post_login(*client, cloud::api_address(*api, "auth/login"), login);
  crypto::wipe(login.password);
  if (!reply) {
    return std::unexpected(auth_error(kCloudUnreachableCode,
                                      "The cloud cannot be reached. First-time sign-in requires internet access."));
  }
  if (!is_success(reply->status)) {
    CloudApiError refused = read_api_error(*reply);
    return std::unexpected(
        auth_error_with_message(refused.code.value_or("DESKTOP_LOGIN_FAILED"), std::move(refused.message)));
  }

  auto tokens = read_session_cookies(reply->headers);
  cloud::wipe_header_values(reply->headers);
  if (!tokens) return std::unexpected(std::move(tokens.error()));
  auto api_session = read_session_response(*reply);
  if (!api_session) {
    return std::unexpected(auth_error("DESKTOP_SESSION_INVALID", "The cloud returned an invalid account session."));
  }
  DesktopSession session = session_from_api_session(*api_session, SessionConnection::Online);

  // From here the cloud holds a session for this workstation.
  auto kept = keep_signed_in_session(database, vault, *device_id, session, *tokens, password);
  if (!kept) {
    // A failure that undid local state ends the cloud session too.
    if (kept.error().ends_cloud_session) logout_cloud_session(*client, *api, tokens->refresh_token);
    return std::unexpected(std::move(kept.error().error));
  }
  return session;
}

}  // namespace korvane::auth
