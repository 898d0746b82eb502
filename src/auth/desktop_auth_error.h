#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace korvane::auth {

inline constexpr std::string_view kLocalErrorCode = "DESKTOP_LOCAL_ERROR";

// How far a failed cloud request got, for the callers that must not guess
// whether the cloud applied it (a change sent again under a new reference, a
// clerk told that a taken payment was not saved).
enum class CloudDelivery : std::uint8_t {
  Known,              // no doubt: a refusal, a session or a local error
  NotSent,            // the request never left the workstation
  Unanswered,         // it may have reached the cloud; no reply came
  ServerFailure,      // a 5xx reply: the cloud or a gateway failed, maybe after applying it
  UnreadableSuccess,  // a 2xx reply whose body could not be read
};

// The error every command but four answers with: a code callers compare as
// exact text and a complete sentence shown to the user as it stands.
struct DesktopAuthError {
  std::string code;
  std::string message;
  // Not part of what the page reads, nor of the error's identity.
  CloudDelivery delivery = CloudDelivery::Known;

  friend bool operator==(const DesktopAuthError& left, const DesktopAuthError& right) {
    return left.code == right.code && left.message == right.message;
  }
};

// Whether the cloud may hold the change although the request failed: sent
// and not answered, or answered by a failing server. A change in this state
// is sent again only under its own client reference.
[[nodiscard]] bool outcome_unknown(const DesktopAuthError& error);

[[nodiscard]] DesktopAuthError auth_error(std::string_view code, std::string_view message);

// Takes over a composed message or one that came from the cloud.
[[nodiscard]] DesktopAuthError auth_error_with_message(std::string_view code, std::string message);

// A store failure as a command error: code "DESKTOP_LOCAL_ERROR", the store's
// sentence unchanged.
[[nodiscard]] DesktopAuthError local_error(std::string message);

// The command-boundary form: {"code": ..., "message": ...}, in that order.
[[nodiscard]] nlohmann::ordered_json desktop_auth_error_json(const DesktopAuthError& error);

// That object as compact JSON text. It cannot fail: a byte that is not valid
// UTF-8 is written as U+FFFD rather than losing the whole error.
[[nodiscard]] std::string write_desktop_auth_error(const DesktopAuthError& error);

}  // namespace korvane::auth
