#pragma once
// An order is queued in the outbox first and only then posted, so it is
// never lost; the answer says whether the cloud has it (SYNCED), the replay
// will send it (QUEUED) or the cloud refused it (CONFLICT).
#include <expected>

#include "auth/desktop_auth_error.h"
#include "database/database.h"
#include "pos/pos_cloud.h"
#include "pos/pos_records.h"

namespace korvane::pos {

inline constexpr std::string_view kPosOrderAggregate = "POS_ORDER";
inline constexpr std::string_view kPosOrderCreateOperation = "POS_ORDER_CREATE";
inline constexpr std::string_view kPosOrderAlreadyCreatedCode = "POS_ORDER_ALREADY_CREATED";
inline constexpr std::string_view kOrderSyncedMessage = "Order saved to the cloud.";
inline constexpr std::string_view kOrderQueuedMessage = "Order saved locally and will sync automatically.";

[[nodiscard]] std::expected<PosOrderResult, auth::DesktopAuthError> submit_pos_order(database::Database& database,
                                                                                   const PosCloudSender& send,
                                                                                   PosOutlet outlet,
                                                                                   const PosOrderInput& order);

}  // namespace korvane::pos
