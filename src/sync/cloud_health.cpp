/*
 * Probes the cloud's liveness address and reports the outcome as a state, a status code, a latency
 * and a fixed sentence. read_health_base checks the configured address and yields the base that
 * check_cloud_health needs; that function sends one timed request and passes the status, or its
 * absence, to classify_cloud_health. cloud_health_json then shapes the record for the reply.
 */
#include "sync/cloud_health.h"

#include <chrono>

#include "cloud/cloud_client.h"
#include "cloud/workstation_cloud.h"

namespace korvane::sync {

namespace {

constexpr std::string_view kAvailableMessage = "The cloud API is available.";
constexpr std::string_view kDegradedMessage = "The cloud API responded but is not healthy.";
constexpr std::string_view kUnreachableMessage = "The cloud API cannot be reached. Local storage remains available.";

// Part milliseconds are dropped, so 1,999,999 ns gives 1. Zero or negative durations return 0
// before the cast, which would turn a negative count into a huge one.
std::uint64_t whole_milliseconds(std::chrono::steady_clock::duration elapsed) {
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  return nanoseconds <= 0 ? 0 : static_cast<std::uint64_t>(nanoseconds) / 1'000'000u;
}

}  // namespace

std::string_view cloud_health_state_text(CloudHealthState state) {
  switch (state) {
    case CloudHealthState::Available:
      return "AVAILABLE";
    case CloudHealthState::Degraded:
      return "DEGRADED";
    case CloudHealthState::Unreachable:
      break;
  }
  return "UNREACHABLE";
}

// A 204 is Available, while a 302 or 503 is Degraded, because the cloud did answer. The latency is
// kept in every state, even without a reply.
CloudHealth classify_cloud_health(std::optional<std::uint16_t> status, std::uint64_t latency_ms) {
  if (!status) {
    return CloudHealth{CloudHealthState::Unreachable, std::nullopt, latency_ms, std::string(kUnreachableMessage)};
  }
  if (*status >= 200 && *status <= 299) {
    return CloudHealth{CloudHealthState::Available, status, latency_ms, std::string(kAvailableMessage)};
  }
  return CloudHealth{CloudHealthState::Degraded, status, latency_ms, std::string(kDegradedMessage)};
}

std::expected<cloud::ApiBase, std::string> read_health_base(std::string_view api_base_url) {
  auto base = cloud::parse_api_base(api_base_url);
  // The probe carries no token, but it still tells a peer that this
  // workstation is up and when: it goes to the workstation's own cloud only.
  if (base) {
    if (!cloud::is_workstation_cloud(*base)) return std::unexpected(std::string(kHealthUrlInvalidMessage));
    return std::move(*base);
  }
  // A malformed address gets the same sentence as a well-formed one that is not the workstation's
  // cloud; any other parse error is reported as a missing HTTPS.
  if (base.error() == cloud::ApiBaseError::Invalid) return std::unexpected(std::string(kHealthUrlInvalidMessage));
  return std::unexpected(std::string(kHealthUrlInsecureMessage));
}

std::string build_health_url(const cloud::ApiBase& api) { return cloud::api_address(api, "health/live"); }

std::expected<CloudHealth, std::string> check_cloud_health(const cloud::ApiBase& api) {
  auto client = cloud::build_anonymous_client();
  if (!client) return std::unexpected(std::string(kHealthClientFailedMessage));
  // A redirect is a reply that is not healthy; the body is never read.
  cloud::CloudRequest request;
  request.url = build_health_url(api);
  request.timeout = std::chrono::seconds(kCloudHealthTimeoutSecs);
  request.follow_redirects = false;
  request.head_only = true;

  // The clock starts after the client is built, so its set-up is not counted as latency. A steady
  // clock keeps changes of the system time out of the result.
  const auto started = std::chrono::steady_clock::now();
  const auto reply = cloud::send_cloud_request(*client, request);
  const std::uint64_t latency = whole_milliseconds(std::chrono::steady_clock::now() - started);
  // The reason for a failed send is dropped here: every such failure becomes an empty status and
  // so Unreachable.
  return classify_cloud_health(reply ? std::optional<std::uint16_t>(reply->status) : std::nullopt, latency);
}

nlohmann::ordered_json cloud_health_json(const CloudHealth& health) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["state"] = cloud_health_state_text(health.state);
  // Without a reply the key is still present, holding null.
  object["statusCode"] =
      health.status_code ? nlohmann::ordered_json(*health.status_code) : nlohmann::ordered_json(nullptr);
  object["latencyMs"] = health.latency_ms;
  object["message"] = health.message;
  return object;
}

}  // namespace korvane::sync
