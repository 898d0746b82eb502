/*
 * Prepares what the sign-in call sends. login_desktop first normalizes the e-mail and picks a
 * workstation name, then hands both to write_login_request in a DesktopLoginRequest. The password
 * copy inside the JSON object is wiped here, while the one in the returned text is left to the
 * caller.
 */
#include "auth/login_request.h"

#include <unicode/ucasemap.h>

#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "common/json_writer.h"
#include "common/text_trim.h"
#include "common/utf8.h"
#include "crypto/secure_bytes.h"

namespace korvane::auth {

std::optional<std::string> write_login_request(const DesktopLoginRequest& request) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["email"] = request.email;
  object["password"] = request.password;
  object["rememberDevice"] = request.remember_device;
  object["desktopDeviceId"] = request.desktop_device_id;
  object["desktopDeviceName"] = request.desktop_device_name;
  object["desktopPlatform"] = std::string(kDesktopPlatform);
  object["desktopAppVersion"] = std::string(kDesktopAppVersion);
  // A nullopt is not returned at once, so the password copy below is wiped on failure too.
  auto text = common::write_json(object);
  // The object held a copy of the password.
  crypto::wipe(object["password"].get_ref<std::string&>());
  return text;
}

namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const noexcept { ucasemap_close(map); }
};

}  // namespace

std::optional<std::string> normalize_login_email(std::string_view email) {
  const std::string_view trimmed = common::trim_white_space(email);
  if (!common::is_valid_utf8(trimmed)) return std::nullopt;
  if (trimmed.empty()) return std::string();
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
  if (U_FAILURE(status) || !map) return std::nullopt;
  // Lower case can grow a text (U+0130 becomes two code points): measure first.
  const auto length = static_cast<int32_t>(trimmed.size());
  // Given no buffer, ICU returns the byte length needed and sets U_BUFFER_OVERFLOW_ERROR, which
  // U_FAILURE counts as a failure, hence the exception. U+0130 takes 2 bytes, its lower case 3.
  const int32_t needed = ucasemap_utf8ToLower(map.get(), nullptr, 0, trimmed.data(), length, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  std::string lowered(static_cast<std::size_t>(needed), '\0');
  // ICU does nothing when status already holds a failure, so the overflow is cleared before the
  // second pass.
  status = U_ZERO_ERROR;
  ucasemap_utf8ToLower(map.get(), lowered.data(), needed, trimmed.data(), length, &status);
  if (U_FAILURE(status)) return std::nullopt;
  return lowered;
}

std::string choose_workstation_name(const char* computer_name, const char* host_name) {
  for (const char* candidate : {computer_name, host_name}) {
    // Null, which getenv gives for an unset variable, is ruled out before the text is read.
    if (candidate != nullptr && common::is_valid_utf8(candidate)) return candidate;
  }
  return std::string(kDefaultWorkstationName);
}

std::string workstation_name_from_environment() {
  return choose_workstation_name(std::getenv("COMPUTERNAME"), std::getenv("HOSTNAME"));
}

}  // namespace korvane::auth
