#pragma once
// How a command body calls the cloud for the signed-in session.
//
//   auto api = auth::read_api_base(input.arguments.text("apiBaseUrl"));
//   if (!api) return std::unexpected(CommandError(api.error()));
//   auto id = cloud::encode_path_segment(input.arguments.text("orderId"));
//   if (!id) return std::unexpected(CommandError(auth::auth_error("POS_ORDER_INVALID", "...")));
//   const auth::CloudCaller caller{*input.database, *input.state.vault, *api};
//   return commands::carried_reply(auth::cloud_post(caller, "pos/BAR/orders/" + *id + "/void", body));
//
// - Paths are relative to the base address; identifiers go in through
//   cloud::encode_path_segment (which refuses "." and ".."), query parameters
//   through cloud::query_string after a "?".
// - The reply comes as checked JSON text (one value, no duplicate key,
//   bounded nesting, UTF-8): answer it as it is where the command answers
//   the cloud's JSON reply, or call cloud_value(...) where the body reads it.
// - Every failure is a DesktopAuthError: DESKTOP_AUTH_REQUIRED without a
//   session, DESKTOP_CLOUD_UNREACHABLE without a reply, the cloud's own code
//   and message for a refusal, the invalid-response error for a body that is
//   not JSON.
// - Each call blocks its worker thread for up to 12 seconds (a refresh may
//   add one more request): call it from asynchronous commands only.
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "auth/desktop_auth_error.h"
#include "cloud/api_address.h"
#include "common/json_reader.h"
#include "database/database.h"
#include "platform/credential_vault.h"

namespace korvane::auth {

// The page's "apiBaseUrl" checked once at the command's edge:
// DESKTOP_API_INVALID for text that is no absolute URL or that names another
// cloud than this workstation's (cloud/workstation_cloud.h), before anything
// is sent; DESKTOP_API_INSECURE for a transport other than https (or plain
// http to this workstation).
[[nodiscard]] std::expected<cloud::ApiBase, DesktopAuthError> read_api_base(std::string_view api_base_url);

// The error of a base address that parse_api_base refused.
[[nodiscard]] DesktopAuthError api_base_error(cloud::ApiBaseError error);

// The signed-in session of this workstation and where its cloud is.
struct CloudCaller {
  database::Database& database;
  platform::CredentialVault& vault;
  const cloud::ApiBase& api;
};

using CloudAnswer = std::expected<common::CheckedJson, DesktopAuthError>;

[[nodiscard]] CloudAnswer cloud_get(const CloudCaller& caller, std::string_view path);
[[nodiscard]] CloudAnswer cloud_post(const CloudCaller& caller, std::string_view path, const nlohmann::json& body);
[[nodiscard]] CloudAnswer cloud_patch(const CloudCaller& caller, std::string_view path, const nlohmann::json& body);

// The answer as a value to read (keys in ascending order).
[[nodiscard]] std::expected<nlohmann::json, DesktopAuthError> cloud_value(CloudAnswer answer);

}  // namespace korvane::auth
