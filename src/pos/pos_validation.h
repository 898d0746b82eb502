#pragma once
// The checks the point-of-sale commands make before they read the session or
// reach the cloud. Each answers one fixed error for any failed rule.
#include <cstddef>
#include <expected>
#include <string_view>

#include "auth/desktop_auth_error.h"
#include "pos/pos_records.h"

namespace korvane::pos {

// The most payments one settlement takes, as many as the settlement panel
// offers lines.
inline constexpr std::size_t kMaxPosPayments = 4;

// "DESKTOP_POS_ORDER_INVALID" "The POS order is incomplete or invalid.".
// The cloud identifiers in it (menu items, table, stay) are bounded and free
// of control characters (common::is_identifier_text); names and notes are
// the cloud's to judge.
[[nodiscard]] std::expected<void, auth::DesktopAuthError> validate_pos_order(const PosOrderInput& order);

// Exactly one of direct payment, room posting or the Owner/MD house account,
// its identifiers (stay, payment methods) as for an order;
// "DESKTOP_POS_COMPLETION_INVALID" otherwise.
[[nodiscard]] std::expected<void, auth::DesktopAuthError> validate_pos_completion(
    const PosCompletionInput& completion);

// The void checks: an order identifier in any of a UUID's four written forms
// (common::is_uuid_in_any_form), a reason of at most 500 bytes as given and
// at least 4 bytes once trimmed.
[[nodiscard]] std::expected<void, auth::DesktopAuthError> validate_pos_void(std::string_view order_id,
                                                                           std::string_view reason);

// The history window texts: each at most 40 bytes and holding a capital "T".
[[nodiscard]] std::expected<void, auth::DesktopAuthError> validate_history_window(std::string_view from,
                                                                                 std::string_view to);

// An order identifier in any written form and "PREPARING", "READY" or "SERVED" exactly.
[[nodiscard]] std::expected<void, auth::DesktopAuthError> validate_production_update(std::string_view order_id,
                                                                                    std::string_view status);

}  // namespace korvane::pos
