#include "pos/pos_order_completion.h"

#include "auth/cloud_error.h"
#include "cloud/path_segment.h"
#include "common/json_writer.h"
#include "pos/pos_paths.h"
#include "pos/pos_session.h"
#include "pos/pos_validation.h"

namespace korvane::pos {

namespace {

auth::DesktopAuthError order_not_selected() {
  return auth::auth_error("DESKTOP_POS_ORDER_INVALID", "Select a cloud-saved order before taking payment.");
}

// A request that got no readable answer may still have been applied (a
// time-out after the cloud took the payment, a connection dropped before
// the reply, a gateway failing after the cloud committed): telling the
// cashier the order is still open would invite a second charge.
auth::DesktopAuthError unconfirmed(const auth::DesktopAuthError& error) {
  if (error.code == auth::kCloudUnreachableCode) {
    return auth::auth_error("DESKTOP_POS_COMPLETION_REQUIRES_CLOUD",
                            "Payment and room posting require the cloud. The payment was not confirmed: check the "
                            "order before taking payment again.");
  }
  return auth::auth_error(error.code,
                          "The cloud's answer could not be read, so the payment was not confirmed. Check the order "
                          "before taking payment again.");
}

}  // namespace

PosCloudAnswer complete_pos_order(database::Database& database, const PosCloudSender& send, PosOutlet outlet,
                                  std::string_view order_id, const PosCompletionInput& completion) {
  if (auto valid = validate_pos_completion(completion); !valid) return std::unexpected(std::move(valid.error()));
  const auto segment = cloud::encode_path_segment(order_id);
  if (!segment) return std::unexpected(order_not_selected());
  auto profile = require_pos_permission(database, "pos.complete_order", "This account cannot complete POS orders.");
  if (!profile) return std::unexpected(std::move(profile.error()));

  const nlohmann::json body = pos_completion_input_to_value(completion);
  if (!common::write_json(body)) {
    return std::unexpected(auth::auth_error("DESKTOP_POS_COMPLETION_INVALID", "The payment could not be encoded."));
  }
  auto answer = send(cloud::HttpMethod::Post, pos_complete_path(outlet, *segment), &body);
  if (answer) return answer;
  if (answer.error().code == auth::kCloudUnreachableCode || answer.error().code == "DESKTOP_API_RESPONSE_INVALID" ||
      auth::outcome_unknown(answer.error())) {
    return std::unexpected(unconfirmed(answer.error()));
  }
  return std::unexpected(std::move(answer.error()));
}

}  // namespace korvane::pos
