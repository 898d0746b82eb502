/*
 * Builds the callable through which POS code reaches the cloud, mapping each request to the
 * matching auth call.
 */
#include "pos/pos_cloud.h"

#include <string>

namespace korvane::pos {

PosCloudSender session_pos_sender(database::Database& database, platform::CredentialVault& vault,
                                  std::string_view api_base_url) {
  // The database and vault are held by reference and must outlive the sender; the URL is copied,
  // so its source need not.
  return [&database, &vault, text = std::string(api_base_url)](cloud::HttpMethod method, std::string_view path,
                                                                const nlohmann::json* body) -> PosCloudAnswer {
    auto api = auth::read_api_base(text);
    if (!api) return std::unexpected(std::move(api.error()));
    const auth::CloudCaller caller{database, vault, *api};
    if (method == cloud::HttpMethod::Get) return auth::cloud_get(caller, path);
    if (method == cloud::HttpMethod::Patch) return auth::cloud_patch(caller, path, body ? *body : nlohmann::json());
    // Methods other than GET and PATCH end here; a missing body becomes JSON null.
    return auth::cloud_post(caller, path, body ? *body : nlohmann::json());
  };
}

}  // namespace korvane::pos
