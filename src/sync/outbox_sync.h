#pragma once
// The outbox replay: every pending point-of-sale order first, then every
// pending operational change, each group in the order it was queued, one
// request at a time. Accepted or already-applied changes leave the outbox,
// refused ones become conflicts. A cloud that does not answer at all keeps
// the row queued and ends the phase. An answer that leaves unknown whether
// the change was applied (a 5xx, an unreadable 2xx) keeps the row queued,
// counts the run against it and goes on with the next row; after
// kUnconfirmedRunLimit such runs in a row the change becomes a conflict.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "auth/desktop_auth_error.h"
#include "cloud/api_address.h"
#include "database/database.h"
#include "platform/credential_vault.h"
#include "sync/outbox_records.h"

namespace korvane::sync {

inline constexpr std::string_view kPosOrderCreate = "POS_ORDER_CREATE";

// Runs without a readable answer after which a change waits for its author
// as a conflict (its code the last failure's), rather than being sent for
// ever. A retry starts the count afresh.
inline constexpr std::int64_t kUnconfirmedRunLimit = 5;
inline constexpr std::string_view kUnconfirmedLimitMessage =
    "The cloud did not confirm this change after 5 attempts. It may have been applied: check before retrying, or "
    "discard it.";

// Error codes by which the cloud says it already holds the change; compared
// as exact text. A code of one phase is an ordinary refusal in the other.
inline constexpr std::string_view kPosAlreadyAppliedCodes[] = {"POS_ORDER_ALREADY_CREATED"};
inline constexpr std::string_view kOperationalAlreadyAppliedCodes[] = {"ASSET_ALREADY_OFF_PREMISES",
                                                                       "ASSET_ALREADY_ON_PREMISES"};

// One POST of the replay: the path relative to the base address and the body.
struct ReplayRequest {
  std::string path;
  nlohmann::json body;

  friend bool operator==(const ReplayRequest&, const ReplayRequest&) = default;
};

// Phase 1's request for a row: a PENDING "POS_ORDER_CREATE" whose payload is
// an object with an "outlet" of "RESTAURANT" or "BAR" and an "order" goes to
// "pos/<outlet>/orders" with the order as body. Anything else (a malformed order included, which
// then stays queued) is not sent.
[[nodiscard]] std::optional<ReplayRequest> pos_order_request(const OutboxOperation& operation);

// Phase 2's request for a row: a PENDING change of one of the five
// operational types goes to its endpoint with the whole payload as body; a
// payload without "clientReference" (queued by an earlier release) gets the
// operation id as one.
[[nodiscard]] std::optional<ReplayRequest> operational_request(const OutboxOperation& operation);

// Sends one replay request: success, or the request layer's error (the
// reply's body is not needed).
using ReplaySender = std::function<std::expected<void, auth::DesktopAuthError>(const ReplayRequest&)>;

// One replay run through `send`, without the run lock, of the rows `author`
// queued: a change goes to the cloud only under the session of the user who
// made it, so other users' rows wait for their author's own sign-in. Before
// each row, after each failed send and before answering, the signed-in user
// is read again; once it is no longer `author` (signed out, or another user
// signed in meanwhile, seen as a move of the session generation while a row
// was out), the run ends with DESKTOP_AUTH_REQUIRED, unstamped, leaving that
// row and the rest as they were. A row marked in flight
// (database/outbox_in_flight.h) is skipped; the replay marks each row itself
// while sending it. Answers the author's rows as listed after both phases,
// once the run is stamped as successful; a store failure ends the run at
// once with "DESKTOP_LOCAL_ERROR".
[[nodiscard]] std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> replay_outbox(
    database::Database& database, std::string_view author, const ReplaySender& send);

// One replay run of the signed-in user's rows through the authorised request
// layer; DESKTOP_AUTH_REQUIRED, with nothing sent, while nobody is signed
// in. Runs are serialised process-wide: a run that finds another one going
// waits for its end and then runs itself, so no row is ever sent by two runs.
[[nodiscard]] std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> sync_desktop_outbox(
    database::Database& database, platform::CredentialVault& vault, const cloud::ApiBase& api);

// The command body: the same, with the page's "apiBaseUrl" checked by each
// row's request, so an address no request may use turns the rows it reaches
// into conflicts (DESKTOP_API_INVALID, DESKTOP_API_INSECURE).
[[nodiscard]] std::expected<std::vector<OutboxOperation>, auth::DesktopAuthError> sync_desktop_outbox(
    database::Database& database, platform::CredentialVault& vault, std::string_view api_base_url);

}  // namespace korvane::sync
