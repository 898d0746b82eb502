#pragma once
// The body of the sign-in call.
#include <optional>
#include <string>
#include <string_view>

namespace korvane::auth {

inline constexpr std::string_view kDesktopPlatform = "windows";
inline constexpr std::string_view kDesktopAppVersion = "0.1.10";
inline constexpr std::string_view kDefaultWorkstationName = "Hotel workstation";

struct DesktopLoginRequest {
  std::string email;
  std::string password;
  bool remember_device = false;
  std::string desktop_device_id;
  std::string desktop_device_name;
};

// Compact JSON in declared order, with desktopPlatform and desktopAppVersion
// fixed. nullopt only when a text is not valid UTF-8. The caller wipes the
// result: it holds the password.
[[nodiscard]] std::optional<std::string> write_login_request(const DesktopLoginRequest& request);

// The e-mail as sent: Unicode white space trimmed at both ends, then Unicode
// lower case (full case mapping, root locale). nullopt when the text is not
// valid UTF-8.
[[nodiscard]] std::optional<std::string> normalize_login_email(std::string_view email);

// COMPUTERNAME when set and valid UTF-8 (even empty), else HOSTNAME by the
// same rule, else "Hotel workstation". Sent untrimmed.
[[nodiscard]] std::string choose_workstation_name(const char* computer_name, const char* host_name);
[[nodiscard]] std::string workstation_name_from_environment();

}  // namespace korvane::auth
