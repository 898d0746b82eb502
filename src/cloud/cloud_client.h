#pragma once
// The HTTPS client that carries every cloud request (libcurl): the session
// calls, the command bodies' calls and the health probe.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/test_trust_anchor.h"

namespace korvane::cloud {

inline constexpr long kCloudRequestTimeoutSecs = 12;
inline constexpr int kMaxCloudRedirects = 10;
// Larger reply bodies are not read into memory: they count as unreadable.
inline constexpr std::size_t kMaxReplyBodyBytes = std::size_t{32} * 1024 * 1024;
inline constexpr std::string_view kUserAgentPrefix = "Korvane-ERP-Desktop/0.1 device/";

enum class HttpMethod { Get, Post, Patch };

struct HttpHeader {
  std::string name;
  std::string value;
};

struct CloudReply {
  std::uint16_t status = 0;
  std::vector<HttpHeader> headers;  // in the order received
  // nullopt when the body could not be read: the connection broke, the
  // time-out expired or it was too large.
  std::optional<std::string> body;
};

struct CurlEasyCleanup {
  void operator()(void* handle) const noexcept;
};

// One libcurl easy handle per command, so the refresh and the resend inside
// one request can reuse its connection. Move-only.
struct CloudClient {
  std::unique_ptr<void, CurlEasyCleanup> handle;
  std::string user_agent;
  TestTrustAnchorPtr test_trust_anchor;  // a test build's extra CA; null otherwise
};

// User agent "Korvane-ERP-Desktop/0.1 device/" + the device id; every
// request HTTP/1.1, TLS 1.2 or later with the peer's certificate and name
// checked against the system's certificate authorities (in a test build, and
// the one of test_trust_anchor.h), proxies from the environment, no cookie
// engine. nullopt when the handle cannot be made, the user agent is no valid
// header value or a test authority that was named cannot be read.
[[nodiscard]] std::optional<CloudClient> build_cloud_client(std::string_view device_id);

// The same transport without a user agent (the health probe identifies
// nobody).
[[nodiscard]] std::optional<CloudClient> build_anonymous_client();

struct CloudRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  // The whole Cookie header value ("name=token"); none sends no Cookie.
  std::optional<std::string> cookie;
  // Compact JSON sent as "application/json"; none sends no body.
  std::optional<std::string_view> json_body;
  // For the whole request, redirects included.
  std::chrono::milliseconds timeout = std::chrono::seconds(kCloudRequestTimeoutSecs);
  bool follow_redirects = true;
  // Stop once the final reply head is read; the reply has no body.
  bool head_only = false;
};

// Why a request got no reply. A request that never left cannot have been
// applied; one that left may have been, and only the cloud knows.
enum class NoReply {
  NotSent,    // no connection could be made, a name could not be resolved,
              // the TLS handshake failed (the peer's certificate refused
              // included), or the request could not be built
  MaybeSent,  // time-out, dropped connection, a TLS failure after the
              // handshake, or a redirect failure
};

// Sends the request and reads the reply. NoReply when no reply head was
// obtained (connection, name resolution, proxy, TLS, time-out, a redirect
// that may not be followed, more than ten redirects, or a request that
// cannot be built). Redirects are followed only to https, or to plain http
// on the same loopback host; a request carrying a body or a cookie follows
// them only within its first origin (scheme, host and port), so a password
// or a session never travels to another one.
[[nodiscard]] std::expected<CloudReply, NoReply> send_cloud_request(CloudClient& client, const CloudRequest& request);

// Wipes the values (Set-Cookie lines carry session tokens) and drops them.
void wipe_header_values(std::vector<HttpHeader>& headers) noexcept;

// "name=token" when the token can sit in a header value (tab and visible
// ASCII only); nullopt otherwise, so a hostile value cannot add headers.
[[nodiscard]] std::optional<std::string> cookie_header_value(std::string_view name, std::string_view token);

}  // namespace korvane::cloud
