/*
 * Turns failed cloud calls into the DesktopAuthError that commands answer with. The body of a
 * refused reply is parsed into an optional code and message, api_error_from_reply fills in a
 * missing message, and map_cloud_error flattens the three kinds of failure into one error that
 * also records how far the request got. A body that cannot be used is not a failure of its own:
 * the status and the default message still go through.
 */
#include "auth/cloud_error.h"

#include "common/json_reader.h"

namespace korvane::auth {

namespace {

// A text, or null (none). Any other type makes the body unusable.
bool read_optional_text(const nlohmann::json& value, std::optional<std::string>& out) {
  if (value.is_null()) return true;
  if (!value.is_string()) return false;
  out = value.get<std::string>();
  return true;
}

}  // namespace

std::optional<ApiErrorBody> parse_api_error_body(std::string_view text) {
  auto value = common::read_json(text);
  if (!value) return std::nullopt;
  ApiErrorBody body;
  if (value->is_object()) {
    if (const auto code = value->find("code"); code != value->end()) {
      if (!read_optional_text(*code, body.code)) return std::nullopt;
    }
    if (const auto message = value->find("message"); message != value->end()) {
      // A wrong type here also discards a code already read: {"code":"X","message":5} gives
      // nullopt, not a body with only the code.
      if (!read_optional_text(*message, body.message)) return std::nullopt;
    }
    return body;
  }
  if (value->is_array() && value->size() == 2) {
    if (!read_optional_text((*value)[0], body.code) || !read_optional_text((*value)[1], body.message)) {
      return std::nullopt;
    }
    return body;
  }
  return std::nullopt;
}

CloudApiError api_error_from_reply(std::uint16_t status, std::optional<std::string_view> body) {
  CloudApiError error{status, std::nullopt, std::string(kDefaultApiErrorMessage)};
  if (!body) return error;
  auto parsed = parse_api_error_body(*body);
  if (!parsed) return error;
  error.code = std::move(parsed->code);
  // A null or missing message keeps the default; an empty text replaces it.
  if (parsed->message) error.message = std::move(*parsed->message);
  return error;
}

DesktopAuthError map_cloud_error(CloudRequestError error) {
  if (const auto* unreachable = std::get_if<CloudUnreachable>(&error)) {
    DesktopAuthError mapped =
        auth_error(kCloudUnreachableCode, "The cloud cannot be reached. Local data remains available.");
    mapped.delivery =
        unreachable->why == cloud::NoReply::NotSent ? CloudDelivery::NotSent : CloudDelivery::Unanswered;
    return mapped;
  }
  if (std::holds_alternative<CloudInvalidResponse>(error)) {
    DesktopAuthError mapped = auth_error("DESKTOP_API_RESPONSE_INVALID", "The cloud returned an invalid response.");
    mapped.delivery = CloudDelivery::UnreadableSuccess;
    return mapped;
  }
  // The other two alternatives have returned by now, so this get finds its type.
  auto& api = std::get<CloudApiError>(error);
  DesktopAuthError mapped = api.code ? auth_error_with_message(*api.code, std::move(api.message))
                                     : auth_error_with_message("DESKTOP_API_REQUEST_FAILED", std::move(api.message));
  // A 503 makes outcome_unknown true, while a 409 stays Known.
  if (api.status >= 500) mapped.delivery = CloudDelivery::ServerFailure;
  return mapped;
}

}  // namespace korvane::auth
