/*
 * Gives command bodies a short way to call the cloud: a base address is checked once, then GET,
 * POST and PATCH all go through the authorized request, which handles tokens and refreshes. The
 * answer is checked JSON text, which can be parsed into a value when the command has to read it.
 */
#include "auth/cloud_call.h"

#include "auth/authorized_request.h"
#include "auth/cloud_error.h"
#include "cloud/workstation_cloud.h"

namespace korvane::auth {

DesktopAuthError api_base_error(cloud::ApiBaseError error) {
  if (error == cloud::ApiBaseError::Invalid) {
    return auth_error("DESKTOP_API_INVALID", "The desktop cloud address is invalid.");
  }
  return auth_error("DESKTOP_API_INSECURE", "The cloud connection must use HTTPS.");
}

std::expected<cloud::ApiBase, DesktopAuthError> read_api_base(std::string_view api_base_url) {
  auto base = cloud::parse_api_base(api_base_url);
  if (!base) return std::unexpected(api_base_error(base.error()));
  // A well-formed address of another cloud gets the same error as an unreadable one.
  if (!cloud::is_workstation_cloud(*base)) return std::unexpected(api_base_error(cloud::ApiBaseError::Invalid));
  return std::move(*base);
}

CloudAnswer cloud_get(const CloudCaller& caller, std::string_view path) {
  return send_authorized_request(caller.database, caller.vault, caller.api, path, cloud::HttpMethod::Get, nullptr);
}

CloudAnswer cloud_post(const CloudCaller& caller, std::string_view path, const nlohmann::json& body) {
  // The body is passed by address without a copy; the call blocks until it is done, so the
  // reference outlives its use.
  return send_authorized_request(caller.database, caller.vault, caller.api, path, cloud::HttpMethod::Post, &body);
}

CloudAnswer cloud_patch(const CloudCaller& caller, std::string_view path, const nlohmann::json& body) {
  return send_authorized_request(caller.database, caller.vault, caller.api, path, cloud::HttpMethod::Patch, &body);
}

std::expected<nlohmann::json, DesktopAuthError> cloud_value(CloudAnswer answer) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  // Parsed with the same depth limit as the earlier check.
  auto value = common::read_json(answer->text(), kCloudBodyMaxDepth);
  if (!value) return std::unexpected(map_cloud_error(CloudInvalidResponse{}));
  return std::move(*value);
}

}  // namespace korvane::auth
