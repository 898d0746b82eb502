#include "auth/logout_desktop.h"

#include "auth/authorized_request.h"
#include "auth/session_calls.h"
#include "auth/session_generation.h"
#include "auth/session_vault.h"
#include "auth/unlock_verifier.h"
#include "crypto/secure_bytes.h"
#include "database/device_link.h"
#include "database/session_profile_store.h"

namespace korvane::auth {

std::expected<void, DesktopAuthError> logout_desktop(database::Database& database, platform::CredentialVault& vault,
                                                     const cloud::ApiBase* api) {
  auto device_id = database::read_device_id(database);
  if (!device_id) return std::unexpected(local_error(std::move(device_id.error())));
  auto refresh_token = load_session_secret(vault, *device_id);
  if (!refresh_token) return std::unexpected(std::move(refresh_token.error()));
  if (*refresh_token && api != nullptr) {
    auto client = open_cloud_client(*device_id);
    if (!client) {
      crypto::wipe(**refresh_token);
      return std::unexpected(std::move(client.error()));
    }
    // The session ends here: a refresh or restore answered from now on keeps
    // nothing of it, and ends at the cloud the session it was handed.
    end_session_generation();
    logout_cloud_session(*client, *api, **refresh_token);
  }
  if (*refresh_token) crypto::wipe(**refresh_token);
  // Once more, and held while removing: a refresh that began while the cloud
  // was told cannot write in between the removals or after them.
  SessionGenerationLock held;
  held.end_generation();
  if (auto deleted = delete_session_secret(vault, *device_id); !deleted) return deleted;
  if (auto deleted = delete_unlock_verifier(vault, *device_id); !deleted) return deleted;
  if (auto cleared = database::clear_session_profile(database); !cleared) {
    return std::unexpected(local_error(std::move(cleared.error())));
  }
  return {};
}

}  // namespace korvane::auth
