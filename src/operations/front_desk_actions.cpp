/*
 * Sends one front-desk action to the cloud and turns the outcome into the cloud's reply or an
 * error the page can show. The action's kind picks a table row that supplies the HTTP method, the
 * path and the permission. Checks run from cheap to costly: the input alone, then the session
 * profile and its permission, then the path, with the request last. A failed request is then
 * sorted by whether it is known never to have left, because only then may the clerk be told that
 * nothing was saved.
 */
#include "operations/front_desk_actions.h"

#include <charconv>

#include "auth/session_check.h"
#include "cloud/path_segment.h"
#include "common/identifier_text.h"
#include "common/text_trim.h"

namespace korvane::operations {

namespace {

auth::DesktopAuthError incomplete_action() {
  return auth::auth_error(kFrontDeskInvalidCode, "The front desk action is incomplete.");
}

auth::DesktopAuthError amount_without_method() {
  return auth::auth_error(kFrontDeskInvalidCode, "Choose a payment method for the amount.");
}

// A number, or a decimal text as the page may send amounts, above 0.
bool is_positive_amount(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>() > 0;
  if (!value.is_string()) return false;
  const std::string_view text = common::trim_white_space(value.get_ref<const std::string&>());
  double amount = 0;
  // The whole text must be used up: "12.50" counts as 12.5, while "12x" stops at the x and does
  // not count as an amount.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), amount);
  return error == std::errc() && end == text.data() + text.size() && amount > 0;
}

bool has_payment_method(const nlohmann::json& object) {
  // A missing, non-text or blank identifier all count as no method. Whether the identifier names a
  // real method is not looked up here.
  const auto found = object.find("paymentMethodId");
  return found != object.end() && found->is_string() &&
         !common::trim_white_space(found->get_ref<const std::string&>()).empty();
}

// True when `object` holds an amount above 0 under `amount_key` but no
// payment method.
bool amount_lacks_method(const nlohmann::json& object, const char* amount_key) {
  // Entries of a split list can be of any JSON type, so a non-object is passed over here instead
  // of being searched.
  if (!object.is_object()) return false;
  const auto amount = object.find(amount_key);
  return amount != object.end() && is_positive_amount(*amount) && !has_payment_method(object);
}

bool split_lacks_method(const nlohmann::json& payload) {
  const auto payments = payload.find("payments");
  if (payments == payload.end() || !payments->is_array()) return false;
  // Each entry needs its own method, and one without it refuses the whole split: 50 with a method
  // and 20 without gives true. A method on the payload itself is not consulted.
  for (const nlohmann::json& payment : *payments) {
    if (amount_lacks_method(payment, "amount")) return true;
  }
  return false;
}

bool takes_money_without_method(const FrontDeskActionInput& input) {
  // The amount sits under a different member for each kind, so a new kind that takes money needs
  // its own case; by default it goes unchecked.
  switch (input.kind) {
    case FrontDeskActionKind::CheckIn:
      return amount_lacks_method(input.payload, "depositAmount");
    case FrontDeskActionKind::CheckOut:
      return amount_lacks_method(input.payload, "paymentAmount");
    case FrontDeskActionKind::RecordPayment:
      return amount_lacks_method(input.payload, "amount");
    case FrontDeskActionKind::RecordSplitPayment:
      return split_lacks_method(input.payload);
    default:
      return false;
  }
}

// Where the clerk sees whether an unconfirmed change was made.
std::string_view unconfirmed_message(FrontDeskActionKind kind) {
  switch (kind) {
    case FrontDeskActionKind::RoomStatus:
      return "The cloud did not confirm this change. Check the room's status before trying it again.";
    case FrontDeskActionKind::UpdateGuest:
      return "The cloud did not confirm this change. Check the guest's details before trying it again.";
    default:
      return "The cloud did not confirm this change. Check the guest folio before trying it again.";
  }
}

}  // namespace

const FrontDeskAction& front_desk_action(FrontDeskActionKind kind) {
  for (const FrontDeskAction& action : kFrontDeskActions) {
    if (action.kind == kind) return action;
  }
  // Reached only by a value outside the enumerators, since each of them has a row in the table.
  return kFrontDeskActions[0];
}

std::optional<std::string> front_desk_action_path(const FrontDeskAction& action, std::string_view resource_id) {
  // CheckIn gives "stays/check-in" whatever the identifier, while RecordPayment with "abc" gives
  // "stays/abc/payments".
  if (!action.addresses_resource) return std::string(action.prefix);
  auto segment = cloud::encode_path_segment(resource_id);
  if (!segment) return std::nullopt;
  return std::string(action.prefix) + *segment + std::string(action.suffix);
}

std::optional<auth::DesktopAuthError> check_front_desk_action(const FrontDeskActionInput& input) {
  // Trimming serves only the blank test; the identifier itself goes on as received.
  if (common::trim_white_space(input.resource_id).empty() || !common::is_identifier_text(input.resource_id) ||
      !input.payload.is_object()) {
    return incomplete_action();
  }
  if (takes_money_without_method(input)) return amount_without_method();
  return std::nullopt;
}

std::expected<common::CheckedJson, auth::DesktopAuthError> submit_front_desk_action(const OperationsCloud& cloud,
                                                                                    const FrontDeskActionInput& input) {
  if (auto refused = check_front_desk_action(input)) return std::unexpected(std::move(*refused));

  auto profile = auth::require_session_profile(cloud.database);
  if (!profile) return std::unexpected(std::move(profile.error()));
  const FrontDeskAction& action = front_desk_action(input.kind);
  if (!auth::has_permission(*profile, action.permission)) {
    return std::unexpected(
        auth::auth_error("DESKTOP_PERMISSION_DENIED", "This account cannot perform that front desk action."));
  }

  const auto path = front_desk_action_path(action, input.resource_id);
  // An identifier such as ".." passes the earlier check but cannot be a path segment, so it is
  // refused here.
  if (!path) return std::unexpected(incomplete_action());

  // The table holds only Patch and Post rows, so anything that is not Patch is posted. Another
  // method would need a branch here.
  auto reply = action.method == cloud::HttpMethod::Patch ? patch_json(cloud, *path, input.payload)
                                                         : post_json(cloud, *path, input.payload);
  // This narrower test has to come first: the one below also matches unreachable errors and would
  // call a request that never left unconfirmed.
  if (!reply && is_unreachable(reply.error()) && reply.error().delivery == auth::CloudDelivery::NotSent) {
    return std::unexpected(auth::auth_error(kFrontDeskRequiresCloudCode,
                                            "This confirmation needs a live cloud connection and was not saved."));
  }
  // Sent and not answered, or answered by a failing server (a gateway may
  // answer 502 after the cloud applied it): saying it was not saved could
  // make the clerk take a payment twice.
  if (!reply && (is_unreachable(reply.error()) || reply.error().delivery == auth::CloudDelivery::ServerFailure)) {
    return std::unexpected(auth::auth_error(kFrontDeskRequiresCloudCode, unconfirmed_message(input.kind)));
  }
  // What remains is a reply or an error outside those cases, handed back unchanged.
  return reply;
}

}  // namespace korvane::operations
