#include "sync/cloud_health.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "auth/api_url.h"
#include "auth/http_status_line.h"
#include "auth/proxy_environment.h"
#include "common/text_trim.h"
#include "common/url.h"

namespace korvane::sync {

namespace {

constexpr std::string_view kAvailableMessage = "The cloud API is available.";
constexpr std::string_view kDegradedMessage = "The cloud API responded but is not healthy.";
constexpr std::string_view kUnreachableMessage = "The cloud API cannot be reached. Local storage remains available.";

bool curl_ready() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

struct EasyCleanup {
  void operator()(CURL* handle) const noexcept { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

template <typename T>
bool set(CURL* handle, CURLoption option, T value) {
  return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

// The status of the final reply head, once it has been read whole.
struct HeadState {
  long status = 0;  // of the latest status line
  std::optional<std::uint16_t> final_status;
};

// Stops the transfer at the end of the first final head: the body is never
// read, and the interim 1xx heads are passed over.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* head = static_cast<HeadState*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (auth::is_status_line(line)) {
    head->status = auth::status_code_of(line);
    return length;
  }
  if ((line == "\r\n" || line == "\n") && head->status >= 200) {
    head->final_status = static_cast<std::uint16_t>(head->status);
    return 0;  // aborts the transfer here
  }
  return length;
}

std::size_t refuse_body(char*, std::size_t, std::size_t, void*) { return 0; }

// Library defaults apart from the time-out, the same transport rules as the
// request layer (HTTP/1.1, TLS 1.2 or later, proxies from the environment)
// and no redirects followed: a redirect is a reply that is not healthy.
EasyHandle build_probe_client(std::string_view scheme, HeadState& head) {
  if (!curl_ready()) return nullptr;
  EasyHandle handle(curl_easy_init());
  if (!handle) return nullptr;
  CURL* curl = handle.get();
  const auth::ProxySettings proxy = auth::proxy_settings_from_environment(scheme);
  const bool ok = set(curl, CURLOPT_TIMEOUT_MS, kCloudHealthTimeoutSecs * 1000L) && set(curl, CURLOPT_NOSIGNAL, 1L) &&
                  set(curl, CURLOPT_PROTOCOLS_STR, "http,https") &&
                  set(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
                  set(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) &&
                  set(curl, CURLOPT_FOLLOWLOCATION, 0L) && set(curl, CURLOPT_PROXY, proxy.proxy.c_str()) &&
                  set(curl, CURLOPT_NOPROXY, proxy.no_proxy.c_str()) &&
                  set(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) &&
                  set(curl, CURLOPT_HEADERFUNCTION, &on_header) && set(curl, CURLOPT_HEADERDATA, &head) &&
                  set(curl, CURLOPT_WRITEFUNCTION, &refuse_body);
  if (!ok) return nullptr;
  return handle;
}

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

CloudHealth classify_cloud_health(std::optional<std::uint16_t> status, std::uint64_t latency_ms) {
  if (!status) {
    return CloudHealth{CloudHealthState::Unreachable, std::nullopt, latency_ms, std::string(kUnreachableMessage)};
  }
  if (*status >= 200 && *status <= 299) {
    return CloudHealth{CloudHealthState::Available, status, latency_ms, std::string(kAvailableMessage)};
  }
  return CloudHealth{CloudHealthState::Degraded, status, latency_ms, std::string(kDegradedMessage)};
}

std::expected<std::string, std::string> build_health_url(std::string_view api_base_url) {
  auto url = common::parse_url(common::trim_white_space(api_base_url));
  if (!url) return std::unexpected(std::string(kHealthUrlInvalidMessage));
  if (!auth::uses_permitted_transport(*url)) return std::unexpected(std::string(kHealthUrlInsecureMessage));
  std::string path = common::serialize_path(*url);
  while (path.ends_with('/')) path.pop_back();
  path.append("/health/live");
  common::set_path(*url, path);
  url->query.reset();
  url->fragment.reset();
  return common::serialize(*url);
}

std::expected<CloudHealth, std::string> check_cloud_health(std::string_view api_base_url) {
  auto address = build_health_url(api_base_url);
  if (!address) return std::unexpected(std::move(address.error()));
  // The probe sends no header of its own: credentials written into the
  // address must not turn into an Authorization header.
  auto target = common::parse_url(*address);
  if (!target) return std::unexpected(std::string(kHealthUrlInvalidMessage));
  target->username.clear();
  target->password.clear();
  const std::string request_url = common::serialize(*target);

  HeadState head;
  EasyHandle client = build_probe_client(target->scheme, head);
  if (!client) return std::unexpected(std::string(kHealthClientFailedMessage));

  const auto started = std::chrono::steady_clock::now();
  // A request that cannot even be built obtains no reply, like a broken
  // connection.
  if (set(client.get(), CURLOPT_URL, request_url.c_str()) && set(client.get(), CURLOPT_HTTPGET, 1L)) {
    (void)curl_easy_perform(client.get());  // ends with an error once the head is read: see on_header
  }
  const std::uint64_t latency = whole_milliseconds(std::chrono::steady_clock::now() - started);
  return classify_cloud_health(head.final_status, latency);
}

nlohmann::ordered_json cloud_health_json(const CloudHealth& health) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["state"] = cloud_health_state_text(health.state);
  object["statusCode"] =
      health.status_code ? nlohmann::ordered_json(*health.status_code) : nlohmann::ordered_json(nullptr);
  object["latencyMs"] = health.latency_ms;
  object["message"] = health.message;
  return object;
}

}  // namespace korvane::sync
