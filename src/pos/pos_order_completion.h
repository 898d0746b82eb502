#pragma once
// Settling a cloud-saved order: direct payments, a room posting or the
// Owner/MD house account. Never queued: money moves only with the cloud's
// confirmation.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/desktop_auth_error.h"
#include "database/database.h"
#include "pos/pos_cloud.h"
#include "pos/pos_records.h"

namespace korvane::pos {

// The cloud's completed order as received, carried as its checked text.
[[nodiscard]] PosCloudAnswer complete_pos_order(
    database::Database& database, const PosCloudSender& send, PosOutlet outlet, std::string_view order_id,
    const PosCompletionInput& completion);

}  // namespace korvane::pos
