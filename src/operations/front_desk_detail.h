#pragma once
// The verified account of one stay for the guest-folio dialog: live only,
// nothing cached or queued.
#include <expected>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "common/json_reader.h"
#include "operations/operations_cloud.h"

namespace korvane::operations {

// {"summary", "paymentMethods", "ownerHouseApprovers"}, the summary and the
// approvers as the cloud wrote them. Once the summary has come back nothing
// else can fail: the two lists fall back to empty ones.
[[nodiscard]] std::expected<common::CheckedJson, auth::DesktopAuthError> load_front_desk_detail(
    const OperationsCloud& cloud, std::string_view stay_id);

}  // namespace korvane::operations
