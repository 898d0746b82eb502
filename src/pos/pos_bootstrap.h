#pragma once
// The outlet bootstrap: read from the cloud and cached per property and
// outlet, served from that cache only while the cloud cannot be reached.
#include <expected>

#include <nlohmann/json.hpp>

#include "auth/desktop_auth_error.h"
#include "database/database.h"
#include "pos/pos_cloud.h"
#include "pos/pos_records.h"

namespace korvane::pos {

inline constexpr std::string_view kPosBootstrapResourceType = "POS_BOOTSTRAP";

// The SnapshotEnvelope {data, source, cachedAt}. The permission is checked
// before the cloud or the cache is touched.
[[nodiscard]] std::expected<nlohmann::ordered_json, auth::DesktopAuthError> load_pos_bootstrap(
    database::Database& database, const PosCloudSender& send, PosOutlet outlet);

}  // namespace korvane::pos
