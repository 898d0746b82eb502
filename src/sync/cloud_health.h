#pragma once
// Whether the cloud can be reached and answers as healthy, and how long that
// took: one GET of its liveness address with a client of its own (no session,
// no store, no user agent, no cookies).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "cloud/api_address.h"

namespace korvane::sync {

// Shorter than the request layer's 12 seconds: the probe gates the replay and
// the status strip, so a silent cloud must be reported quickly.
inline constexpr long kCloudHealthTimeoutSecs = 5;

inline constexpr std::string_view kHealthUrlInvalidMessage = "The configured cloud API URL is invalid.";
inline constexpr std::string_view kHealthUrlInsecureMessage = "The cloud API must use HTTPS outside local development.";
inline constexpr std::string_view kHealthClientFailedMessage = "The cloud health client could not be initialized.";

enum class CloudHealthState {
  Available,    // a reply with a status from 200 to 299
  Degraded,     // a reply with any other status
  Unreachable,  // no reply: connection, name resolution, TLS or time-out
};

[[nodiscard]] std::string_view cloud_health_state_text(CloudHealthState state);

struct CloudHealth {
  CloudHealthState state = CloudHealthState::Unreachable;
  std::optional<std::uint16_t> status_code;  // none when no reply came
  std::uint64_t latency_ms = 0;
  std::string message;  // the state's fixed sentence

  friend bool operator==(const CloudHealth&, const CloudHealth&) = default;
};

// The record of an outcome: the state by the status (none: unreachable) and
// its fixed sentence.
[[nodiscard]] CloudHealth classify_cloud_health(std::optional<std::uint16_t> status, std::uint64_t latency_ms);

// The page's base address checked at the command's edge; a refusal is one
// of the two address sentences above.
[[nodiscard]] std::expected<cloud::ApiBase, std::string> read_health_base(std::string_view api_base_url);

// The liveness address: "/health/live" under the base address.
[[nodiscard]] std::string build_health_url(const cloud::ApiBase& api);

// Probes the cloud. Every network outcome and every status is an answer;
// only a client that cannot be built fails, with its sentence. Blocks the
// calling worker thread for up to five seconds.
[[nodiscard]] std::expected<CloudHealth, std::string> check_cloud_health(const cloud::ApiBase& api);

// {"state", "statusCode", "latencyMs", "message"}, in that order.
[[nodiscard]] nlohmann::ordered_json cloud_health_json(const CloudHealth& health);

}  // namespace korvane::sync
