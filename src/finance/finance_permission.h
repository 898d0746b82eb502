#pragma once
#include <expected>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "database/database.h"

namespace korvane::finance {

inline constexpr std::string_view kFinanceView = "finance.view";
inline constexpr std::string_view kOwnerHouseManage = "finance.owner_house.manage";
inline constexpr std::string_view kFinanceReverse = "finance.reverse";

// The stored profile holds `permission`, compared byte for byte. Read afresh on
// every call: DESKTOP_LOCAL_ERROR when the store fails, DESKTOP_AUTH_REQUIRED
// without a profile, DESKTOP_PERMISSION_DENIED without the permission.
[[nodiscard]] std::expected<void, auth::DesktopAuthError> require_finance_permission(database::Database& database,
                                                                                     std::string_view permission);

}  // namespace korvane::finance
