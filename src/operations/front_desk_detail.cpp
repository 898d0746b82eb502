/*
 * Builds the guest folio reply for one stay by joining a required summary with two optional lists
 * into one JSON text. The identifier, the session and the permission to view stays are checked
 * before the first request, and a failed summary ends the call. The pieces are joined as text and
 * the result is checked once more as a whole.
 */
#include "operations/front_desk_detail.h"

#include "auth/session_check.h"
#include "cloud/path_segment.h"
#include "common/identifier_text.h"
#include "common/json_writer.h"
#include "common/text_trim.h"
#include "operations/front_desk_actions.h"
#include "operations/payment_methods.h"

namespace korvane::operations {

namespace {

auth::DesktopAuthError no_stay() { return auth::auth_error(kFrontDeskInvalidCode, "Select an in-house stay."); }

}  // namespace

std::expected<common::CheckedJson, auth::DesktopAuthError> load_front_desk_detail(const OperationsCloud& cloud,
                                                                                  std::string_view stay_id) {
  if (common::trim_white_space(stay_id).empty() || !common::is_identifier_text(stay_id)) {
    return std::unexpected(no_stay());
  }

  auto profile = auth::require_session_profile(cloud.database);
  if (!profile) return std::unexpected(std::move(profile.error()));
  if (!auth::has_permission(*profile, "stays.view")) {
    return std::unexpected(auth::auth_error("DESKTOP_PERMISSION_DENIED", "This account cannot view guest folios."));
  }

  const auto segment = cloud::encode_path_segment(stay_id);
  if (!segment) return std::unexpected(no_stay());
  auto summary = get_json(cloud, "stays/" + *segment + "/checkout-summary");
  if (!summary) {
    // Any unreachable error gets one message, sent or not, because a read leaves nothing to
    // confirm. Other errors keep the cloud's own code and text.
    if (is_unreachable(summary.error())) {
      return std::unexpected(
          auth::auth_error(kFrontDeskRequiresCloudCode, "Guest folio balances require a live cloud connection."));
    }
    return std::unexpected(std::move(summary.error()));
  }

  const nlohmann::json payment_methods = load_payment_methods(cloud, *profile);
  // The empty list stands both for a user without the permission and for a failed read, so the
  // reply does not tell them apart.
  std::string approvers = "[]";
  if (auth::has_permission(*profile, "finance.owner_house.manage")) {
    if (auto listed = get_json(cloud, "finance/owner-house/approvers")) {
      approvers = std::move(*listed).take_text();
    }
  }

  // Both carried texts are checked JSON and the methods are written by the
  // same writer, so the joined object is one valid value.
  std::string reply = R"({"summary":)";
  // This moves the text out, so the summary must not be used after this line.
  reply += std::move(*summary).take_text();
  reply += R"(,"paymentMethods":)";
  reply += common::write_json(payment_methods).value_or("[]");
  reply += R"(,"ownerHouseApprovers":)";
  reply += approvers;
  reply += "}";
  // The wrapper adds one level of nesting, so a summary that passed its own check can still fail
  // this one.
  auto checked = common::check_json(std::move(reply));
  if (!checked) {
    // Only a summary nested right at the depth limit gets here.
    return std::unexpected(auth::auth_error("DESKTOP_API_RESPONSE_INVALID", "The cloud returned an invalid response."));
  }
  return std::move(*checked);
}

}  // namespace korvane::operations
