/*
 * Judges decoded point-of-sale arguments without changing them or keeping any state, so the checks
 * are independent of one another. Orders and completions apply small predicates across their lists
 * and fold the outcome into one flag, while a settlement is decided by testing three exclusive
 * shapes and requiring that one holds. Text lengths are counted in bytes, so accented letters use
 * up a limit sooner than plain ones.
 */
#include "pos/pos_validation.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "common/identifier_text.h"
#include "common/text_trim.h"
#include "common/uuid_text_forms.h"

namespace korvane::pos {

namespace {

constexpr std::size_t kShortestClientReference = 8;
constexpr std::size_t kLongestClientReference = 100;
// The limit is inclusive and fractions are allowed: 0.5 and 999 pass, 0 and 999.5 do not.
constexpr double kMostQuantity = 999;
constexpr std::size_t kLongestItemNotes = 500;
constexpr std::int64_t kFewestCovers = 1;
constexpr std::int64_t kMostCovers = 50;
constexpr std::size_t kLongestPaymentReference = 150;
constexpr std::size_t kLongestVoidReason = 500;
constexpr std::size_t kShortestVoidReason = 4;
constexpr std::size_t kLongestHistoryBound = 40;

auth::DesktopAuthError order_invalid() {
  return auth::auth_error("DESKTOP_POS_ORDER_INVALID", "The POS order is incomplete or invalid.");
}

auth::DesktopAuthError completion_invalid() {
  return auth::auth_error("DESKTOP_POS_COMPLETION_INVALID",
                          "Choose one valid payment or an in-house room before completing the order.");
}

// Compares whole texts byte for byte, so "send" does not match "SEND" and surrounding spaces make
// a text fail.
bool is_one_of(std::string_view text, std::initializer_list<std::string_view> choices) {
  for (const std::string_view choice : choices) {
    if (text == choice) return true;
  }
  return false;
}

// The cloud's identifiers the page passes back (menu items, tables, stays,
// payment methods): bounded and free of control characters.
bool optional_identifier(const std::optional<std::string>& text) { return !text || common::is_identifier_text(*text); }

bool valid_item(const PosOrderItemInput& item) {
  return !item.menu_item_id.empty() && common::is_identifier_text(item.menu_item_id) && std::isfinite(item.quantity) &&
         item.quantity > 0 && item.quantity <= kMostQuantity &&
         (!item.notes || item.notes->size() <= kLongestItemNotes);
}

bool valid_payment(const PosPaymentInput& payment) {
  // Amounts have no upper limit here, so the isfinite test is what refuses infinity; NaN would
  // already fail the comparison with zero.
  return !payment.payment_method_id.empty() && common::is_identifier_text(payment.payment_method_id) &&
         std::isfinite(payment.amount) && payment.amount > 0 &&
         (!payment.reference || payment.reference->size() <= kLongestPaymentReference);
}

}  // namespace

std::expected<void, auth::DesktopAuthError> validate_pos_order(const PosOrderInput& order) {
  const std::size_t reference = order.client_reference.size();
  // The explicit empty test is needed because all_of is true for an empty list, which would let an
  // order without items through. Covers may be absent, but when given must lie in 1 to 50, so 0 is
  // refused rather than read as "not stated".
  const bool ok = reference >= kShortestClientReference && reference <= kLongestClientReference &&
                  !common::has_control_character(order.client_reference) && optional_identifier(order.table_id) &&
                  optional_identifier(order.stay_id) &&
                  is_one_of(order.order_type, {"DINE_IN", "TAKEAWAY", "ROOM_SERVICE"}) &&
                  is_one_of(order.action, {"HOLD", "SEND"}) && !order.items.empty() &&
                  std::all_of(order.items.begin(), order.items.end(), valid_item) &&
                  (!order.covers || (*order.covers >= kFewestCovers && *order.covers <= kMostCovers));
  if (!ok) return std::unexpected(order_invalid());
  return {};
}

std::expected<void, auth::DesktopAuthError> validate_pos_completion(const PosCompletionInput& completion) {
  const bool room_requested = completion.post_to_room.value_or(false);
  // An empty payment list counts the same as none, so a room posting or house account may carry
  // one.
  const bool payments_missing = !completion.payments || completion.payments->empty();
  // Presence alone counts here. An empty stay text is therefore not missing: it rules out direct
  // payment and the house account, then fails the room test too, and the completion is refused.
  const bool stay_missing = !completion.stay_id.has_value();
  const bool owner_missing = !completion.owner_house.has_value();

  // More lines than the settlement panel offers cannot come from it; a page
  // sending them is refused rather than splitting one bill five ways.
  const bool direct = !payments_missing && completion.payments->size() <= kMaxPosPayments &&
                      std::all_of(completion.payments->begin(), completion.payments->end(), valid_payment) &&
                      stay_missing && !room_requested && owner_missing;
  const bool room = room_requested && !stay_missing && !completion.stay_id->empty() &&
                    common::is_identifier_text(*completion.stay_id) && payments_missing && owner_missing;
  // Any JSON object satisfies the house account, even one without keys; its contents are not
  // looked at here.
  const bool owner_house = !owner_missing && completion.owner_house->is_object() && !room_requested &&
                           payments_missing && stay_missing;
  // Each shape demands that the marks of the other two are absent, so the sum is 0 or 1. One
  // payment together with post_to_room set gives 0: direct fails on the room request and room
  // fails on the payment.
  if (static_cast<int>(direct) + static_cast<int>(room) + static_cast<int>(owner_house) != 1) {
    return std::unexpected(completion_invalid());
  }
  return {};
}

std::expected<void, auth::DesktopAuthError> validate_pos_void(std::string_view order_id, std::string_view reason) {
  // The upper limit applies to the reason as given and the lower one to its trimmed form. Padding
  // therefore counts toward 500 but cannot help reach 4: "ab" between eight spaces is 10 bytes,
  // trims to 2 and is refused.
  if (!common::is_uuid_in_any_form(order_id) || reason.size() > kLongestVoidReason ||
      common::trim_white_space(reason).size() < kShortestVoidReason) {
    return std::unexpected(auth::auth_error("DESKTOP_POS_VOID_INVALID",
                                            "Select a valid order and enter a reason of at least four characters."));
  }
  return {};
}

std::expected<void, auth::DesktopAuthError> validate_history_window(std::string_view from, std::string_view to) {
  // This looks at length and the letter alone: the texts are not parsed as times, nor is the start
  // compared with the end. A plain date without a time part fails for lack of the "T".
  const auto bound_ok = [](std::string_view text) {
    return text.size() <= kLongestHistoryBound && text.find('T') != std::string_view::npos;
  };
  if (!bound_ok(from) || !bound_ok(to)) {
    return std::unexpected(auth::auth_error("DESKTOP_POS_HISTORY_DATE_INVALID", "Choose a valid order date."));
  }
  return {};
}

std::expected<void, auth::DesktopAuthError> validate_production_update(std::string_view order_id,
                                                                      std::string_view status) {
  if (!common::is_uuid_in_any_form(order_id) || !is_one_of(status, {"PREPARING", "READY", "SERVED"})) {
    return std::unexpected(
        auth::auth_error("DESKTOP_POS_STATUS_INVALID", "The order or production status is invalid."));
  }
  return {};
}

}  // namespace korvane::pos
