#pragma once
// The owner's house account at the cloud: the monthly statement, settlements
// and reversals. Nothing is kept or queued on the workstation: each call is
// the profile and permission check, the input check, one request, and the
// cloud's JSON answered unchanged.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/desktop_auth_error.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::finance {

[[nodiscard]] std::expected<nlohmann::json, auth::DesktopAuthError> load_owner_house(
    database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
    std::string_view month);

[[nodiscard]] std::expected<nlohmann::json, auth::DesktopAuthError> settle_owner_house(
    database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
    const nlohmann::json& payload);

[[nodiscard]] std::expected<nlohmann::json, auth::DesktopAuthError> reverse_owner_house(
    database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
    std::string_view transaction_id, std::string_view reason);

}  // namespace korvane::finance
