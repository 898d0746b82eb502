#include "operations/operational_mutation.h"

#include "auth/session_check.h"
#include "common/uuid.h"
#include "database/conflict_store.h"
#include "database/outbox_in_flight.h"
#include "database/outbox_queue.h"
#include "operations/mutation_endpoints.h"
#include "sync/failed_send.h"

namespace korvane::operations {

namespace {

auth::DesktopAuthError invalid_operation() {
  return auth::auth_error("DESKTOP_OPERATION_INVALID", "The local operation is incomplete.");
}

MutationResult queued_result(std::string operation_id) {
  return MutationResult{std::move(operation_id), SubmissionState::Queued, nullptr,
                        "Saved locally and waiting to sync."};
}

// Settles the queued row by the cloud's answer.
std::expected<MutationResult, auth::DesktopAuthError> settle(database::Database& database, std::string operation_id,
                                                             CloudValue answer) {
  if (answer) {
    if (auto cleared = database::clear_synchronized_operation(database, operation_id); !cleared) {
      return std::unexpected(auth::local_error(std::move(cleared.error())));
    }
    return MutationResult{std::move(operation_id), SubmissionState::Synced, std::move(*answer), "Saved to the cloud."};
  }
  auth::DesktopAuthError& error = answer.error();
  // Not sent, or sent without a readable answer: the cloud may hold the
  // change, so it waits for the replay under the same client reference.
  if (sync::classify_failed_send(error) != sync::FailedSend::Refused) return queued_result(std::move(operation_id));
  if (auto recorded = database::record_conflict(database, operation_id, error.code, error.message); !recorded) {
    return std::unexpected(auth::local_error(std::move(recorded.error())));
  }
  return MutationResult{std::move(operation_id), SubmissionState::Conflict, nullptr, std::move(error.message)};
}

// A form pressed again after an unconfirmed send passes the reference of that
// send (the earlier result's operation id), so the cloud recognises the
// repeat instead of taking the change twice.
bool carries_own_reference(const nlohmann::json& payload) {
  const auto found = payload.find("clientReference");
  return found != payload.end() && found->is_string() && common::is_uuid(found->get_ref<const std::string&>());
}

}  // namespace

std::expected<MutationResult, auth::DesktopAuthError> submit_operational_mutation(
    const OperationsCloud& cloud, const OperationalMutationInput& input) {
  // The identifier is kept exactly as the page formed it, blanks included.
  if (input.aggregate_id.empty() || !input.payload.is_object()) return std::unexpected(invalid_operation());

  auto profile = auth::require_session_profile(cloud.database);
  if (!profile) return std::unexpected(std::move(profile.error()));
  if (!auth::has_permission(*profile, required_mutation_permission(input.kind, input.payload))) {
    return std::unexpected(
        auth::auth_error("DESKTOP_PERMISSION_DENIED", "This account cannot perform that operation."));
  }

  auto operation_id = common::new_uuid_v4();
  if (!operation_id) return std::unexpected(auth::local_error("The pending operation could not be saved."));

  const sync::OperationalEndpoint& endpoint = mutation_endpoint(input.kind);
  nlohmann::json payload = input.payload;
  // Stored with the row, so every repeat of the change carries it.
  if (!carries_own_reference(payload)) payload["clientReference"] = *operation_id;

  const database::NewOutboxOperation row{
      *operation_id,      profile->property_id,    profile->user_id, endpoint.operation_type,
      input.aggregate_id, endpoint.operation_type, payload};
  if (auto queued = database::enqueue_operation(cloud.database, row); !queued) {
    return std::unexpected(auth::local_error(std::move(queued.error())));
  }
  // Held until the row is settled, so a replay running meanwhile leaves the
  // row to this call. Missing only when a replay took the row between the
  // queueing and here: it is being sent, by the replay.
  const auto in_flight = database::mark_in_flight(*operation_id);
  if (!in_flight) return queued_result(std::move(*operation_id));
  return settle(cloud.database, std::move(*operation_id), post_value(cloud, endpoint.path, payload));
}

}  // namespace korvane::operations
