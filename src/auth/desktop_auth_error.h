#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace korvane::auth {

inline constexpr std::string_view kLocalErrorCode = "DESKTOP_LOCAL_ERROR";

// The error every command but four answers with: a code callers compare as
// exact text and a complete sentence shown to the user as it stands.
struct DesktopAuthError {
  std::string code;
  std::string message;

  friend bool operator==(const DesktopAuthError&, const DesktopAuthError&) = default;
};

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
