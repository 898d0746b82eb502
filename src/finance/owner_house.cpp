#include "finance/owner_house.h"

#include "auth/authorized_request.h"
#include "finance/finance_permission.h"
#include "finance/owner_house_checks.h"

namespace korvane::finance {

std::expected<nlohmann::json, auth::DesktopAuthError> load_owner_house(database::Database& database,
                                                                       platform::CredentialVault& vault,
                                                                       std::string_view api_base_url,
                                                                       std::string_view month) {
  if (auto allowed = require_finance_permission(database, kFinanceView); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  auto path = statement_path(month);
  if (!path) return std::unexpected(std::move(path.error()));
  return auth::get_json(database, vault, api_base_url, *path);
}

std::expected<nlohmann::json, auth::DesktopAuthError> settle_owner_house(database::Database& database,
                                                                         platform::CredentialVault& vault,
                                                                         std::string_view api_base_url,
                                                                         const nlohmann::json& payload) {
  if (auto allowed = require_finance_permission(database, kOwnerHouseManage); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  if (auto checked = check_settlement(payload); !checked) return std::unexpected(std::move(checked.error()));
  return auth::post_json(database, vault, api_base_url, "finance/owner-house/settlements", payload);
}

std::expected<nlohmann::json, auth::DesktopAuthError> reverse_owner_house(database::Database& database,
                                                                          platform::CredentialVault& vault,
                                                                          std::string_view api_base_url,
                                                                          std::string_view transaction_id,
                                                                          std::string_view reason) {
  if (auto allowed = require_finance_permission(database, kFinanceReverse); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  auto reversal = check_reversal(transaction_id, reason);
  if (!reversal) return std::unexpected(std::move(reversal.error()));
  return auth::post_json(database, vault, api_base_url, reversal->path, reversal->body);
}

}  // namespace korvane::finance
