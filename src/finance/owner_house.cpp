/*
 * Carries out the owner-house calls in a fixed order: permission, input check, base address,
 * request. Each step returns its own error at once, so a refused call never reaches the network
 * step. The shared tail lives in send, which takes the request as a callable.
 */
#include "finance/owner_house.h"

#include "finance/finance_permission.h"
#include "finance/owner_house_checks.h"

namespace korvane::finance {

namespace {

// The request layer's part, once the local checks have passed: the base
// address, then the call.
template <typename Call>
auth::CloudAnswer send(database::Database& database, platform::CredentialVault& vault,
                       std::string_view api_base_url, Call call) {
  auto api = auth::read_api_base(api_base_url);
  if (!api) return std::unexpected(std::move(api.error()));
  // The callable runs before send returns, so the lambdas below may capture their caller's locals
  // by reference.
  return call(auth::CloudCaller{database, vault, *api});
}

}  // namespace

auth::CloudAnswer load_owner_house(database::Database& database, platform::CredentialVault& vault,
                                   std::string_view api_base_url, std::string_view month) {
  // Comes before the month check, so a user without the permission gets that error even when the
  // month is malformed too.
  if (auto allowed = require_finance_permission(database, kFinanceView); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  auto path = statement_path(month);
  if (!path) return std::unexpected(std::move(path.error()));
  return send(database, vault, api_base_url, [&](const auth::CloudCaller& caller) { return auth::cloud_get(caller, *path); });
}

auth::CloudAnswer settle_owner_house(database::Database& database, platform::CredentialVault& vault,
                                     std::string_view api_base_url, const nlohmann::json& payload) {
  if (auto allowed = require_finance_permission(database, kOwnerHouseManage); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  // Only a verdict comes back, unlike the other two checks, which build what is sent; the payload
  // itself is posted unchanged.
  if (auto checked = check_settlement(payload); !checked) return std::unexpected(std::move(checked.error()));
  return send(database, vault, api_base_url, [&](const auth::CloudCaller& caller) {
    return auth::cloud_post(caller, "finance/owner-house/settlements", payload);
  });
}

auth::CloudAnswer reverse_owner_house(database::Database& database, platform::CredentialVault& vault,
                                      std::string_view api_base_url, std::string_view transaction_id,
                                      std::string_view reason) {
  if (auto allowed = require_finance_permission(database, kFinanceReverse); !allowed) {
    return std::unexpected(std::move(allowed.error()));
  }
  // Holds both the path and the body. With reason "  wrong room " the body carries "wrong room",
  // while the transaction identifier stands in the path as given.
  auto reversal = check_reversal(transaction_id, reason);
  if (!reversal) return std::unexpected(std::move(reversal.error()));
  return send(database, vault, api_base_url, [&](const auth::CloudCaller& caller) {
    return auth::cloud_post(caller, reversal->path, reversal->body);
  });
}

}  // namespace korvane::finance
