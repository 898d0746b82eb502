#include "operations/front_desk_detail.h"

#include "auth/session_check.h"
#include "common/text_trim.h"
#include "operations/front_desk_actions.h"
#include "operations/path_segment.h"
#include "operations/payment_methods.h"

namespace korvane::operations {

namespace {

auth::DesktopAuthError no_stay() { return auth::auth_error(kFrontDeskInvalidCode, "Select an in-house stay."); }

}  // namespace

std::expected<nlohmann::ordered_json, auth::DesktopAuthError> load_front_desk_detail(const OperationsCloud& cloud,
                                                                                     std::string_view stay_id) {
  if (common::trim_white_space(stay_id).empty()) return std::unexpected(no_stay());

  auto profile = auth::require_session_profile(cloud.database);
  if (!profile) return std::unexpected(std::move(profile.error()));
  if (!auth::has_permission(*profile, "stays.view")) {
    return std::unexpected(auth::auth_error("DESKTOP_PERMISSION_DENIED", "This account cannot view guest folios."));
  }

  const auto segment = encode_path_segment(stay_id);
  if (!segment) return std::unexpected(no_stay());
  auto summary = cloud_get(cloud, "stays/" + *segment + "/checkout-summary");
  if (!summary) {
    if (is_unreachable(summary.error())) {
      return std::unexpected(
          auth::auth_error(kFrontDeskRequiresCloudCode, "Guest folio balances require a live cloud connection."));
    }
    return std::unexpected(std::move(summary.error()));
  }

  nlohmann::json payment_methods = load_payment_methods(cloud, *profile);
  nlohmann::json approvers = nlohmann::json::array();
  if (auth::has_permission(*profile, "finance.owner_house.manage")) {
    if (auto listed = cloud_get(cloud, "finance/owner-house/approvers")) approvers = std::move(*listed);
  }

  nlohmann::ordered_json reply = nlohmann::ordered_json::object();
  reply["summary"] = nlohmann::ordered_json(*summary);
  reply["paymentMethods"] = nlohmann::ordered_json(payment_methods);
  reply["ownerHouseApprovers"] = nlohmann::ordered_json(approvers);
  return reply;
}

}  // namespace korvane::operations
