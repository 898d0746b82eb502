#include "pos/pos_order_submission.h"

#include <string>

#include "auth/cloud_error.h"
#include "common/json_writer.h"
#include "common/uuid.h"
#include "database/conflict_store.h"
#include "database/outbox_in_flight.h"
#include "database/outbox_queue.h"
#include "pos/pos_paths.h"
#include "pos/pos_session.h"
#include "pos/pos_validation.h"
#include "sync/failed_send.h"

namespace korvane::pos {

namespace {

PosOrderResult synced(std::string operation_id, std::optional<nlohmann::json> order) {
  return PosOrderResult{std::move(operation_id), SubmissionState::Synced, std::move(order),
                        std::string(kOrderSyncedMessage)};
}

PosOrderResult queued(std::string operation_id) {
  return PosOrderResult{std::move(operation_id), SubmissionState::Queued, std::nullopt,
                        std::string(kOrderQueuedMessage)};
}

}  // namespace

std::expected<PosOrderResult, auth::DesktopAuthError> submit_pos_order(database::Database& database,
                                                                     const PosCloudSender& send, PosOutlet outlet,
                                                                     const PosOrderInput& order) {
  if (auto valid = validate_pos_order(order); !valid) return std::unexpected(std::move(valid.error()));
  auto profile = require_pos_permission(database, "pos.create_order", "This account cannot create POS orders.");
  if (!profile) return std::unexpected(std::move(profile.error()));

  auto operation_id = common::new_uuid_v4();
  if (!operation_id) return std::unexpected(auth::local_error("The local operation id could not be created."));

  const nlohmann::json body = pos_order_input_to_value(order);
  const nlohmann::json payload = pos_order_payload(outlet, body);
  if (!common::write_json(payload)) {
    return std::unexpected(auth::auth_error("DESKTOP_POS_ORDER_INVALID", "The POS order could not be encoded."));
  }

  // Marked before the row exists, so a replay running now never finds it
  // unmarked and never sends it beside this request. A fresh id cannot be
  // marked already; should it be, the row is left to the replay.
  const auto in_flight = database::mark_in_flight(*operation_id);
  const database::NewOutboxOperation queued_row{*operation_id,        profile->property_id, profile->user_id,
                                                kPosOrderAggregate,   order.client_reference,
                                                kPosOrderCreateOperation, payload};
  if (auto stored = database::enqueue_operation(database, queued_row); !stored) {
    return std::unexpected(auth::local_error(std::move(stored.error())));
  }

  if (!in_flight) return queued(std::move(*operation_id));

  auto answer = auth::cloud_value(send(cloud::HttpMethod::Post, pos_orders_path(outlet), &body));
  if (answer || answer.error().code == kPosOrderAlreadyCreatedCode) {
    // The kitchen has the order either way (a repeat of the reference means
    // an earlier send got through). If the row cannot be cleared it stays
    // PENDING and the replay clears it on the cloud's "already created";
    // saying the order failed would only make the waiter send it again.
    (void)database::clear_synchronized_operation(database, *operation_id);
    return synced(std::move(*operation_id), answer ? std::optional<nlohmann::json>(std::move(*answer)) : std::nullopt);
  }
  const auth::DesktopAuthError& error = answer.error();
  if (sync::classify_failed_send(error) != sync::FailedSend::Refused) {
    // Never sent, or sent without a readable answer (a gateway may answer
    // 502 after the cloud took the order): the row stays for the replay,
    // which the order's reference makes safe. A conflict would invite the
    // waiter to send the order again under a new reference.
    return queued(std::move(*operation_id));
  }
  if (auto recorded = database::record_conflict(database, *operation_id, error.code, error.message); !recorded) {
    return std::unexpected(auth::local_error(std::move(recorded.error())));
  }
  return PosOrderResult{std::move(*operation_id), SubmissionState::Conflict, std::nullopt, error.message};
}

}  // namespace korvane::pos
