#pragma once
// The owner's house account at the cloud: the monthly statement, settlements
// and reversals. Nothing is kept or queued on the workstation: each call is
// the profile and permission check, the input check, one request, and the
// cloud's JSON answered unchanged. The base address is read only once the
// local checks have passed, so its errors come after theirs.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/cloud_call.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::finance {

[[nodiscard]] auth::CloudAnswer load_owner_house(
    database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
    std::string_view month);

[[nodiscard]] auth::CloudAnswer settle_owner_house(
    database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
    const nlohmann::json& payload);

[[nodiscard]] auth::CloudAnswer reverse_owner_house(
    database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url,
    std::string_view transaction_id, std::string_view reason);

}  // namespace korvane::finance
