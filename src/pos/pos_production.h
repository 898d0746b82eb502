#pragma once
// The kitchen and bar production board: the outlet's orders, and moving one
// order to its next production state. Cloud only: nothing is cached or
// queued.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/desktop_auth_error.h"
#include "database/database.h"
#include "pos/pos_cloud.h"
#include "pos/pos_records.h"

namespace korvane::pos {

[[nodiscard]] PosCloudAnswer load_production_orders(database::Database& database, const PosCloudSender& send,
                                                    PosOutlet outlet);

// `status` is "PREPARING", "READY" or "SERVED"; which move is allowed is the
// cloud's decision.
[[nodiscard]] PosCloudAnswer update_production_status(database::Database& database, const PosCloudSender& send,
                                                      PosOutlet outlet, std::string_view order_id,
                                                      std::string_view status);

}  // namespace korvane::pos
