#include "pos/pos_order_completion.h"

#include <optional>

#include "auth/cloud_error.h"
#include "auth/session_check.h"
#include "cloud/path_segment.h"
#include "common/json_writer.h"
#include "common/uuid_text_forms.h"
#include "pos/pos_paths.h"
#include "pos/pos_session.h"
#include "pos/pos_validation.h"

namespace korvane::pos {

namespace {

auth::DesktopAuthError order_not_selected() {
  return auth::auth_error("DESKTOP_POS_ORDER_INVALID", "Select a cloud-saved order before taking payment.");
}

constexpr std::string_view kCompletionDenied = "This account cannot complete POS orders.";
constexpr std::string_view kRequiresCloudCode = "DESKTOP_POS_COMPLETION_REQUIRES_CLOUD";

// What the cashier is told when the cloud did not confirm the payment. Only
// a request that never left says the order is still open: one that got no
// readable answer may have been applied (a time-out after the cloud took the
// payment, a connection dropped before the reply, a gateway failing after
// the cloud committed), and telling the cashier the order is still open
// would invite a second charge.
std::optional<auth::DesktopAuthError> unconfirmed(const auth::DesktopAuthError& error) {
  if (error.code == auth::kCloudUnreachableCode) {
    if (error.delivery == auth::CloudDelivery::NotSent) {
      return auth::auth_error(kRequiresCloudCode,
                              "Payment and room posting require the cloud. The order is still open; reconnect and "
                              "try again.");
    }
    return auth::auth_error(kRequiresCloudCode,
                            "Payment and room posting require the cloud. The payment was not confirmed: check the "
                            "order before taking payment again.");
  }
  if (error.delivery == auth::CloudDelivery::ServerFailure) {
    return auth::auth_error(error.code,
                            "The cloud failed while taking the payment, so it was not confirmed. Check the order "
                            "before taking payment again.");
  }
  if (error.delivery == auth::CloudDelivery::UnreadableSuccess) {
    return auth::auth_error(error.code,
                            "The cloud's answer could not be read, so the payment was not confirmed. Check the order "
                            "before taking payment again.");
  }
  return std::nullopt;
}

}  // namespace

PosCloudAnswer complete_pos_order(database::Database& database, const PosCloudSender& send, PosOutlet outlet,
                                  std::string_view order_id, const PosCompletionInput& completion) {
  if (auto valid = validate_pos_completion(completion); !valid) return std::unexpected(std::move(valid.error()));
  // A cloud-saved order has a UUID for its id, as a void checks it.
  if (!common::is_uuid_in_any_form(order_id)) return std::unexpected(order_not_selected());
  const auto segment = cloud::encode_path_segment(order_id);
  if (!segment) return std::unexpected(order_not_selected());
  auto profile = require_pos_permission(database, "pos.complete_order", kCompletionDenied);
  if (!profile) return std::unexpected(std::move(profile.error()));
  // Charging the owner's account is an owner-house posting, which the
  // account's own permission guards wherever it is made.
  if (completion.owner_house && !auth::has_permission(*profile, "finance.owner_house.manage")) {
    return std::unexpected(auth::auth_error("DESKTOP_PERMISSION_DENIED", kCompletionDenied));
  }

  const nlohmann::json body = pos_completion_input_to_value(completion);
  if (!common::write_json(body)) {
    return std::unexpected(auth::auth_error("DESKTOP_POS_COMPLETION_INVALID", "The payment could not be encoded."));
  }
  auto answer = send(cloud::HttpMethod::Post, pos_complete_path(outlet, *segment), &body);
  if (answer) return answer;
  if (auto told = unconfirmed(answer.error())) return std::unexpected(std::move(*told));
  return std::unexpected(std::move(answer.error()));
}

}  // namespace korvane::pos
