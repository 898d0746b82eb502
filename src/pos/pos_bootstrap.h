#pragma once
// The outlet bootstrap: read from the cloud and cached per property and
// outlet, served from that cache only while the cloud cannot be reached.
#include <expected>

#include "auth/desktop_auth_error.h"
#include "common/json_reader.h"
#include "database/database.h"
#include "pos/pos_cloud.h"
#include "pos/pos_records.h"

namespace korvane::pos {

inline constexpr std::string_view kPosBootstrapResourceType = "POS_BOOTSTRAP";

// The SnapshotEnvelope {data, source, cachedAt} as JSON text. The cloud's
// reply is checked once, sealed as it came and carried into the envelope as
// text, so neither a fresh reply nor a cached copy is parsed into a tree and
// written again. The permission is checked before the cloud or the cache is touched.
[[nodiscard]] std::expected<common::CheckedJson, auth::DesktopAuthError> load_pos_bootstrap(
    database::Database& database, const PosCloudSender& send, PosOutlet outlet);

}  // namespace korvane::pos
