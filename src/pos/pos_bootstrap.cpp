#include "pos/pos_bootstrap.h"

#include "auth/cloud_error.h"
#include "database/snapshot_cache.h"
#include "pos/pos_paths.h"
#include "pos/pos_session.h"

namespace korvane::pos {

namespace {

nlohmann::ordered_json envelope(const nlohmann::json& data, std::string_view source, std::string_view cached_at) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["data"] = nlohmann::ordered_json(data);
  object["source"] = source;
  object["cachedAt"] = cached_at;
  return object;
}

}  // namespace

std::expected<nlohmann::ordered_json, auth::DesktopAuthError> load_pos_bootstrap(database::Database& database,
                                                                                const PosCloudSender& send,
                                                                                PosOutlet outlet) {
  auto profile = require_pos_permission(database, "pos.view", "This account cannot view the POS workspace.");
  if (!profile) return std::unexpected(std::move(profile.error()));
  const std::string_view resource_id = pos_outlet_text(outlet);

  auto answer = auth::cloud_value(send(cloud::HttpMethod::Get, pos_bootstrap_path(outlet), nullptr));
  if (answer) {
    if (auto saved =
            database::save_snapshot(database, profile->property_id, kPosBootstrapResourceType, resource_id, *answer);
        !saved) {
      return std::unexpected(auth::local_error(std::move(saved.error())));
    }
    auto stored = database::load_snapshot(database, profile->property_id, kPosBootstrapResourceType, resource_id);
    if (!stored) return std::unexpected(auth::local_error(std::move(stored.error())));
    // Another load of this outlet may have written in between; the reply
    // still carries what this call received.
    return envelope(*answer, "CLOUD", *stored ? (*stored)->cached_at : std::string());
  }
  if (answer.error().code != auth::kCloudUnreachableCode) return std::unexpected(std::move(answer.error()));

  auto cached = database::load_snapshot(database, profile->property_id, kPosBootstrapResourceType, resource_id);
  if (!cached) return std::unexpected(auth::local_error(std::move(cached.error())));
  if (!*cached) {
    return std::unexpected(
        auth::auth_error("DESKTOP_POS_CACHE_EMPTY", "Connect once to prepare this POS outlet for offline use."));
  }
  return envelope((*cached)->data, "CACHE", (*cached)->cached_at);
}

}  // namespace korvane::pos
