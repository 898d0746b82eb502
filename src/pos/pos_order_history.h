#pragma once
// The two cloud-only order commands of the Orders view: one outlet's orders
// in a time window, and voiding one order with a reason.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/desktop_auth_error.h"
#include "database/database.h"
#include "pos/pos_cloud.h"
#include "pos/pos_records.h"

namespace korvane::pos {

// `from` and `to` are the page's UTC time stamps of the chosen day's bounds;
// they travel as two query values, never as query text.
[[nodiscard]] PosCloudAnswer load_pos_order_history(
    database::Database& database, const PosCloudSender& send, PosOutlet outlet, std::string_view from,
    std::string_view to);

[[nodiscard]] PosCloudAnswer void_pos_order(database::Database& database, const PosCloudSender& send,
                                            PosOutlet outlet, std::string_view order_id, std::string_view reason);

}  // namespace korvane::pos
