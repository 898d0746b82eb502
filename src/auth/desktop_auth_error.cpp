/*
 * Builds the errors commands answer with, leaving delivery at Known for a caller such as
 * map_cloud_error to change, and writes them as JSON without it.
 */
#include "auth/desktop_auth_error.h"

#include <utility>

namespace korvane::auth {

DesktopAuthError auth_error(std::string_view code, std::string_view message) {
  return DesktopAuthError{std::string(code), std::string(message)};
}

DesktopAuthError auth_error_with_message(std::string_view code, std::string message) {
  return DesktopAuthError{std::string(code), std::move(message)};
}

bool outcome_unknown(const DesktopAuthError& error) {
  // NotSent and UnreadableSuccess give false: one never left the workstation, the other got a 2xx
  // reply.
  return error.delivery == CloudDelivery::Unanswered || error.delivery == CloudDelivery::ServerFailure;
}

DesktopAuthError local_error(std::string message) {
  return DesktopAuthError{std::string(kLocalErrorCode), std::move(message)};
}

nlohmann::ordered_json desktop_auth_error_json(const DesktopAuthError& error) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["code"] = error.code;
  object["message"] = error.message;
  return object;
}

std::string write_desktop_auth_error(const DesktopAuthError& error) {
  // Indent -1 keeps the text on one line; the default handler, strict, would throw on a bad byte.
  return desktop_auth_error_json(error).dump(-1, ' ', false,
                                             nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace korvane::auth
