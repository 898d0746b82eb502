#include "pos/pos_cloud.h"

#include <string>

#include "auth/authorized_request.h"

namespace korvane::pos {

PosCloudSender authorized_pos_sender(database::Database& database, platform::CredentialVault& vault,
                                     std::string_view api_base_url) {
  return [&database, &vault, base = std::string(api_base_url)](auth::HttpMethod method, std::string_view path,
                                                                const nlohmann::json* body) {
    return auth::send_authorized_request(database, vault, base, path, method, body);
  };
}

}  // namespace korvane::pos
