#pragma once
// What can go wrong with a cloud call, and how it reaches the user.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "auth/desktop_auth_error.h"
#include "cloud/cloud_client.h"

namespace korvane::auth {

inline constexpr std::string_view kDefaultApiErrorMessage = "The cloud request could not be completed.";
inline constexpr std::string_view kCloudUnreachableCode = "DESKTOP_CLOUD_UNREACHABLE";

// No HTTP reply: connection, name resolution, proxy, TLS, redirect or
// time-out failure, or a request that could not be built.
struct CloudUnreachable {
  cloud::NoReply why = cloud::NoReply::MaybeSent;

  friend bool operator==(const CloudUnreachable&, const CloudUnreachable&) = default;
};

// A reply outside 200..299.
struct CloudApiError {
  std::uint16_t status = 0;
  std::optional<std::string> code;
  std::string message;

  friend bool operator==(const CloudApiError&, const CloudApiError&) = default;
};

// A 2xx reply that cannot be used (token refresh and session restore only).
struct CloudInvalidResponse {
  friend bool operator==(const CloudInvalidResponse&, const CloudInvalidResponse&) = default;
};

using CloudRequestError = std::variant<CloudUnreachable, CloudApiError, CloudInvalidResponse>;

// The body of a refused cloud request.
struct ApiErrorBody {
  std::optional<std::string> code;
  std::optional<std::string> message;

  friend bool operator==(const ApiErrorBody&, const ApiErrorBody&) = default;
};

// An object holding any of "code" and "message" (text or null; other members
// ignored), or an array of exactly those two. nullopt for anything else: the
// body then counts as absent.
[[nodiscard]] std::optional<ApiErrorBody> parse_api_error_body(std::string_view text);

// The `Api` error of a refused reply: the body's code as given, its message
// or the default one.
[[nodiscard]] CloudApiError api_error_from_reply(std::uint16_t status, std::optional<std::string_view> body);

[[nodiscard]] DesktopAuthError map_cloud_error(CloudRequestError error);

}  // namespace korvane::auth
