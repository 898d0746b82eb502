/*
 * Loads a POS outlet's bootstrap, trying the cloud first. Once the permission check has supplied
 * the profile, a good reply is saved as a snapshot and returned marked CLOUD; if the cloud is
 * unreachable, the stored snapshot is returned marked CACHE. Saving and loading use the same
 * property, resource type and outlet key, so the fallback finds what an earlier call saved.
 */
#include "pos/pos_bootstrap.h"

#include "auth/cloud_error.h"
#include "database/snapshot_cache.h"
#include "pos/pos_paths.h"
#include "pos/pos_session.h"

namespace korvane::pos {

namespace {

std::expected<common::CheckedJson, auth::DesktopAuthError> envelope(const common::CheckedJson& data,
                                                                    std::string_view source,
                                                                    std::string_view cached_at) {
  auto text = database::snapshot_envelope_text(data, source, cached_at);
  if (!text) return std::unexpected(auth::local_error("The cached POS outlet could not be read."));
  return std::move(*text);
}

}  // namespace

std::expected<common::CheckedJson, auth::DesktopAuthError> load_pos_bootstrap(database::Database& database,
                                                                              const PosCloudSender& send,
                                                                              PosOutlet outlet) {
  auto profile = require_pos_permission(database, "pos.view", "This account cannot view the POS workspace.");
  if (!profile) return std::unexpected(std::move(profile.error()));
  const std::string_view resource_id = pos_outlet_text(outlet);

  auto answer = send(cloud::HttpMethod::Get, pos_bootstrap_path(outlet), nullptr);
  if (answer) {
    auto cached_at = database::save_snapshot_text(database, profile->property_id, kPosBootstrapResourceType,
                                                  resource_id, *answer);
    // The envelope needs the time of saving, so a reply that cannot be stored is reported as an
    // error.
    if (!cached_at) return std::unexpected(auth::local_error(std::move(cached_at.error())));
    return envelope(*answer, "CLOUD", *cached_at);
  }
  // Any other error, such as a refusal, goes to the caller, so that cached data does not hide it.
  if (answer.error().code != auth::kCloudUnreachableCode) return std::unexpected(std::move(answer.error()));

  auto cached = database::load_checked_snapshot(database, profile->property_id, kPosBootstrapResourceType, resource_id);
  if (!cached) return std::unexpected(auth::local_error(std::move(cached.error())));
  // The read worked but no snapshot is stored under this key.
  if (!*cached) {
    return std::unexpected(
        auth::auth_error("DESKTOP_POS_CACHE_EMPTY", "Connect once to prepare this POS outlet for offline use."));
  }
  return envelope((*cached)->data, "CACHE", (*cached)->cached_at);
}

}  // namespace korvane::pos
