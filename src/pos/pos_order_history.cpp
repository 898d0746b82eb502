/*
 * Reads one outlet's orders in a time window and voids a single order, each with one request after
 * a local permission check. Neither keeps a failed request for later, so the caller learns of the
 * failure at once.
 */
#include "pos/pos_order_history.h"

#include <string>

#include "auth/cloud_error.h"
#include "common/text_trim.h"
#include "pos/pos_paths.h"
#include "pos/pos_session.h"
#include "pos/pos_validation.h"

namespace korvane::pos {

PosCloudAnswer load_pos_order_history(database::Database& database, const PosCloudSender& send, PosOutlet outlet,
                                      std::string_view from, std::string_view to) {
  auto profile = require_pos_permission(database, "pos.view", "This account cannot view POS orders.");
  if (!profile) return std::unexpected(std::move(profile.error()));
  if (auto valid = validate_history_window(from, to); !valid) return std::unexpected(std::move(valid.error()));
  return send(cloud::HttpMethod::Get, pos_history_path(outlet, from, to), nullptr);
}

PosCloudAnswer void_pos_order(database::Database& database, const PosCloudSender& send, PosOutlet outlet,
                              std::string_view order_id, std::string_view reason) {
  // Must come before the path is built, because pos_void_path inserts the id without encoding it.
  if (auto valid = validate_pos_void(order_id, reason); !valid) return std::unexpected(std::move(valid.error()));
  auto profile = require_pos_permission(database, "pos.void_order", "This account cannot void POS orders.");
  if (!profile) return std::unexpected(std::move(profile.error()));

  // The reason is sent trimmed: " wrong table " goes out as "wrong table".
  const nlohmann::json body{{"reason", std::string(common::trim_white_space(reason))}};
  auto answer = send(cloud::HttpMethod::Post, pos_void_path(outlet, order_id), &body);
  // Only the unreachable code is reworded; any other error keeps the code and message it came
  // with.
  if (!answer && answer.error().code == auth::kCloudUnreachableCode) {
    return std::unexpected(auth::auth_error(
        "DESKTOP_POS_VOID_REQUIRES_CLOUD",
        "Voiding requires the cloud so stock and accounting remain consistent. Reconnect and try again."));
  }
  return answer;
}

}  // namespace korvane::pos
