#include "sync/outbox_sync.h"

#include <algorithm>
#include <mutex>

#include "auth/cloud_call.h"
#include "auth/cloud_error.h"
#include "auth/session_check.h"
#include "auth/session_generation.h"
#include "common/json_reader.h"
#include "database/conflict_store.h"
#include "database/outbox_in_flight.h"
#include "database/outbox_queue.h"
#include "sync/failed_send.h"
#include "sync/operational_endpoints.h"

namespace korvane::sync {

namespace {

constexpr std::string_view kPendingStatus = "PENDING";
constexpr std::string_view kAuthRequiredCode = "DESKTOP_AUTH_REQUIRED";

// The outlet comes out of a stored payload and goes into the path: only the
// two outlets there are pass, so no stored text can turn the request
// towards another endpoint.
constexpr std::string_view kOutlets[] = {"RESTAURANT", "BAR"};

bool is_outlet(std::string_view text) { return std::find(std::begin(kOutlets), std::end(kOutlets), text) != std::end(kOutlets); }

bool is_already_applied(std::string_view code, std::span<const std::string_view> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

enum class RowOutcome { Next, StopPhase };

using RequestFor = std::optional<ReplayRequest> (*)(const OutboxOperation&);

struct Phase {
  RequestFor request_for;
  std::span<const std::string_view> already_applied_codes;
};

// The session may change while the run waits on the cloud; a row is only
// sent, or settled by a failure, while its author is still the one signed in.
std::expected<void, auth::DesktopAuthError> require_author(database::Database& database, std::string_view author) {
  auto profile = auth::require_session_profile(database);
  if (!profile) return std::unexpected(std::move(profile.error()));
  if (profile->user_id != author) return std::unexpected(auth::auth_error(kAuthRequiredCode, "Sign in first."));
  return {};
}

// A failed send that said nothing definite: one more run without a readable
// answer, and a conflict once there have been too many.
std::expected<void, auth::DesktopAuthError> record_unconfirmed(database::Database& database,
                                                               const OutboxOperation& operation,
                                                               const auth::DesktopAuthError& error) {
  auto recorded = database::record_unconfirmed_send(database, operation.operation_id, error.code,
                                                    kUnconfirmedLimitMessage, kUnconfirmedRunLimit);
  if (!recorded) return std::unexpected(auth::local_error(std::move(recorded.error())));
  return {};
}

// Sends one row and settles it by the reply. A store failure, or the end of
// the session the run is under, ends the run.
std::expected<RowOutcome, auth::DesktopAuthError> replay_row(database::Database& database, std::string_view author,
                                                             auth::SessionGeneration generation,
                                                             const OutboxOperation& operation,
                                                             const ReplayRequest& request, const Phase& phase,
                                                             const ReplaySender& send) {
  auto reply = send(request);
  if (reply) {
    // The reply body is not needed: the change is in the cloud.
    if (auto cleared = database::clear_synchronized_operation(database, operation.operation_id); !cleared) {
      return std::unexpected(auth::local_error(std::move(cleared.error())));
    }
    return RowOutcome::Next;
  }
  const auth::DesktopAuthError& error = reply.error();
  // No session left to send under because it ended while the row was out (a
  // sign-out removes the vault's entry before the profile): the author's own
  // next run repeats the row, which is neither a refusal nor a failure of the
  // change. Without a sign-out or sign-in meanwhile, a session that cannot be
  // refreshed is a refusal like any other, which the author retries.
  if (error.code == kAuthRequiredCode && auth::note_session_generation() != generation) {
    return std::unexpected(error);
  }
  if (auto signed_in = require_author(database, author); !signed_in) return std::unexpected(std::move(signed_in.error()));

  switch (classify_failed_send(error)) {
    case FailedSend::Offline:
      return RowOutcome::StopPhase;
    case FailedSend::Unconfirmed:
      // Only this row's request failed: the next row may fare better.
      if (auto recorded = record_unconfirmed(database, operation, error); !recorded) {
        return std::unexpected(std::move(recorded.error()));
      }
      return RowOutcome::Next;
    case FailedSend::Refused:
      break;
  }
  if (is_already_applied(error.code, phase.already_applied_codes)) {
    if (auto cleared = database::clear_synchronized_operation(database, operation.operation_id); !cleared) {
      return std::unexpected(auth::local_error(std::move(cleared.error())));
    }
    return RowOutcome::Next;
  }
  if (auto recorded = database::record_conflict(database, operation.operation_id, error.code, error.message);
      !recorded) {
    return std::unexpected(auth::local_error(std::move(recorded.error())));
  }
  return RowOutcome::Next;
}

std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> read_outbox(database::Database& database,
                                                                               std::string_view author) {
  auto operations = database::list_outbox_of(database, author);
  if (!operations) return std::unexpected(auth::local_error(std::move(operations.error())));
  return std::move(*operations);
}

// Walks one snapshot of the outbox, sending the rows the phase takes, until
// the list ends or the cloud cannot be reached.
std::expected<void, auth::DesktopAuthError> run_phase(database::Database& database, std::string_view author,
                                                      auth::SessionGeneration generation, const Phase& phase,
                                                      const ReplaySender& send) {
  auto operations = read_outbox(database, author);
  if (!operations) return std::unexpected(std::move(operations.error()));
  for (const OutboxOperation& operation : *operations) {
    const std::optional<ReplayRequest> request = phase.request_for(operation);
    if (!request) continue;
    // A command is sending this row itself: it settles it. Marking it here
    // keeps that command from starting to send while the replay does.
    const auto mark = database::mark_in_flight(operation.operation_id);
    if (!mark) continue;
    // The list was read before the mark: the command that held it may have
    // settled the row since.
    auto status = database::outbox_operation_status(database, operation.operation_id);
    if (!status) return std::unexpected(auth::local_error(std::move(status.error())));
    if (*status != kPendingStatus) continue;
    if (auto signed_in = require_author(database, author); !signed_in) return std::unexpected(std::move(signed_in.error()));
    auto outcome = replay_row(database, author, generation, operation, *request, phase, send);
    if (!outcome) return std::unexpected(std::move(outcome.error()));
    if (*outcome == RowOutcome::StopPhase) break;
  }
  return {};
}

// Held for a whole run, network waits included. Two overlapping runs (the
// periodic health check, the "online" event, the outbox panel's buttons)
// would each list the same PENDING row and send it twice; with this lock the
// later run waits and then finds the row settled. It is taken before any
// other lock (refresh, vault, token, store) and by nothing else, so it cannot
// close a cycle.
std::mutex& sync_run_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::optional<ReplayRequest> pos_order_request(const OutboxOperation& operation) {
  if (operation.status != kPendingStatus || operation.operation_type != kPosOrderCreate) return std::nullopt;
  auto read = common::read_json(operation.payload.text());
  if (!read) return std::nullopt;
  const nlohmann::json& payload = *read;
  if (!payload.is_object()) return std::nullopt;
  const auto outlet = payload.find("outlet");
  const auto order = payload.find("order");
  if (outlet == payload.end() || !outlet->is_string() || order == payload.end()) return std::nullopt;
  const std::string& outlet_text = outlet->get_ref<const std::string&>();
  if (!is_outlet(outlet_text)) return std::nullopt;
  return ReplayRequest{"pos/" + outlet_text + "/orders", *order};
}

std::optional<ReplayRequest> operational_request(const OutboxOperation& operation) {
  if (operation.status != kPendingStatus) return std::nullopt;
  // The same table the operational-change command sends through.
  const OperationalEndpoint* endpoint = operational_endpoint(operation.operation_type);
  if (endpoint == nullptr) return std::nullopt;
  auto payload = common::read_json(operation.payload.text());
  if (!payload) return std::nullopt;
  // A change queued by an earlier release may carry no reference; its
  // operation id, the same on every run, lets the cloud know its repeats.
  if (payload->is_object() && !payload->contains("clientReference")) {
    (*payload)["clientReference"] = operation.operation_id;
  }
  return ReplayRequest{std::string(endpoint->path), std::move(*payload)};
}

std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> replay_outbox(database::Database& database,
                                                                                  std::string_view author,
                                                                                  const ReplaySender& send) {
  const Phase pos_orders{&pos_order_request, kPosAlreadyAppliedCodes};
  const Phase operational{&operational_request, kOperationalAlreadyAppliedCodes};
  const auth::SessionGeneration generation = auth::note_session_generation();

  if (auto done = run_phase(database, author, generation, pos_orders, send); !done) return std::unexpected(std::move(done.error()));
  // Read once more at the end of phase 1; only a failure of it matters.
  if (auto after = read_outbox(database, author); !after) return std::unexpected(std::move(after.error()));
  if (auto done = run_phase(database, author, generation, operational, send); !done) return std::unexpected(std::move(done.error()));

  // The author's rows are theirs to see: a run whose session ended meanwhile
  // answers nothing of them.
  if (auto signed_in = require_author(database, author); !signed_in) return std::unexpected(std::move(signed_in.error()));
  auto remaining = read_outbox(database, author);
  if (!remaining) return std::unexpected(std::move(remaining.error()));
  // Stamped also when a phase stopped on an unreachable cloud: the run
  // itself completed.
  if (auto stamped = database::record_sync_success(database); !stamped) {
    return std::unexpected(auth::local_error(std::move(stamped.error())));
  }
  return std::move(*remaining);
}

namespace {

// One serialised run of the signed-in user's rows, each posted by `post`.
template <typename Post>
std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> serialised_run(database::Database& database,
                                                                                  Post post) {
  std::lock_guard run(sync_run_lock());
  auto profile = auth::require_session_profile(database);
  if (!profile) return std::unexpected(std::move(profile.error()));
  return replay_outbox(database, profile->user_id,
                       [&](const ReplayRequest& request) -> std::expected<void, auth::DesktopAuthError> {
                         auto answer = post(request);
                         if (!answer) return std::unexpected(std::move(answer.error()));
                         return {};
                       });
}

}  // namespace

std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> sync_desktop_outbox(
    database::Database& database, platform::CredentialVault& vault, const cloud::ApiBase& api) {
  const auth::CloudCaller caller{database, vault, api};
  return serialised_run(database,
                        [&](const ReplayRequest& request) { return auth::cloud_post(caller, request.path, request.body); });
}

std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> sync_desktop_outbox(
    database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url) {
  // Read once per run; an address no request may use is each row's own
  // failure, as for any request, and turns the rows it reaches into conflicts.
  const auto api = auth::read_api_base(api_base_url);
  return serialised_run(database, [&](const ReplayRequest& request) -> auth::CloudAnswer {
    if (!api) return std::unexpected(api.error());
    return auth::cloud_post(auth::CloudCaller{database, vault, *api}, request.path, request.body);
  });
}

}  // namespace korvane::sync
