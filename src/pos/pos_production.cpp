/*
 * Lists an outlet's orders for production and sends one order's new status. Both need the same
 * permission, differing only in the message shown when it is missing, and both return the cloud's
 * answer or error unchanged.
 */
#include "pos/pos_production.h"

#include <string>

#include "pos/pos_paths.h"
#include "pos/pos_session.h"
#include "pos/pos_validation.h"

namespace korvane::pos {

PosCloudAnswer load_production_orders(database::Database& database, const PosCloudSender& send, PosOutlet outlet) {
  auto profile = require_pos_permission(database, "pos.prepare_order", "This account cannot prepare POS orders.");
  if (!profile) return std::unexpected(std::move(profile.error()));
  // The same path that order submission posts to; only the method differs.
  return send(cloud::HttpMethod::Get, pos_orders_path(outlet), nullptr);
}

PosCloudAnswer update_production_status(database::Database& database, const PosCloudSender& send, PosOutlet outlet,
                                        std::string_view order_id, std::string_view status) {
  // The id goes into the path unencoded, so it has to pass this check first.
  if (auto valid = validate_production_update(order_id, status); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  auto profile =
      require_pos_permission(database, "pos.prepare_order", "This account cannot update production orders.");
  if (!profile) return std::unexpected(std::move(profile.error()));
  const nlohmann::json body{{"status", std::string(status)}};
  return send(cloud::HttpMethod::Post, pos_production_status_path(outlet, order_id), &body);
}

}  // namespace korvane::pos
