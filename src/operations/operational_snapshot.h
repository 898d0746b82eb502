#pragma once
// The working data of one operational area, from the cloud when it answers
// (and then kept as the area's snapshot), from that snapshot when the cloud
// cannot be reached.
#include <expected>

#include "auth/desktop_auth_error.h"
#include "database/local_session_profile.h"
#include "database/database.h"
#include "operations/operational_records.h"
#include "operations/operations_cloud.h"

namespace korvane::operations {

inline constexpr std::string_view kOperationalAreaResourceType = "OPERATIONAL_AREA";
inline constexpr std::string_view kOperationalCacheEmptyCode = "DESKTOP_OPERATIONAL_CACHE_EMPTY";

// The command body. Only an unreachable cloud falls back to the snapshot;
// any other failure is returned. A user without a permission for the area is
// refused before any request, offline as well.
[[nodiscard]] std::expected<SnapshotEnvelope, auth::DesktopAuthError> load_operational_snapshot(
    const OperationsCloud& cloud, OperationalArea area);

// The offline answer: the area's snapshot for the profile's property, as
// this profile may see it (see visible_cached_data).
[[nodiscard]] std::expected<SnapshotEnvelope, auth::DesktopAuthError> load_cached_operational_area(
    database::Database& database, const database::LocalSessionProfile& profile, OperationalArea area);

}  // namespace korvane::operations
