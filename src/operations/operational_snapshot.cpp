/*
 * Answers one area's working data from the cloud, or from the stored copy when the cloud cannot be
 * reached. A load reads the session profile, plans which cloud paths that profile may read,
 * gathers their bodies into one JSON value and saves it before answering. The stored copy takes
 * another path: it is looked up by property and area, then filtered for the profile that reads it.
 * Both paths end in a SnapshotEnvelope whose source and time tell the caller how fresh the data
 * is.
 */
#include "operations/operational_snapshot.h"

#include "auth/authorized_request.h"
#include "common/json_writer.h"
#include "database/session_profile_store.h"
#include "database/snapshot_cache.h"
#include "operations/area_resources.h"
#include "operations/payment_methods.h"

namespace korvane::operations {

namespace {

constexpr std::string_view kPaymentMethodsKey = "paymentMethods";

// The area's data is one level above the cloud bodies it gathers.
constexpr std::size_t kAreaDataMaxDepth = auth::kCloudBodyMaxDepth + 1;

auth::DesktopAuthError unreadable_copy() {
  return auth::local_error("The cached workspace could not be read.");
}

// The stored copy cut down to what this user may see; only a front-desk
// copy read by a user without every view is parsed for it.
std::expected<common::CheckedJson, auth::DesktopAuthError> visible_copy(common::CheckedJson stored,
                                                                        OperationalArea area,
                                                                        const database::LocalSessionProfile& profile) {
  if (sees_whole_cached_area(area, profile)) return stored;
  // Reading and writing use the depth limit the load wrote the copy under; a smaller one here
  // could refuse a copy that was accepted when it was saved.
  auto tree = common::read_json(stored.text(), kAreaDataMaxDepth);
  if (!tree) return std::unexpected(unreadable_copy());
  auto visible = common::write_checked_json(visible_cached_data(area, *tree, profile), kAreaDataMaxDepth);
  if (!visible) return std::unexpected(unreadable_copy());
  return std::move(*visible);
}

}  // namespace

std::expected<SnapshotEnvelope, auth::DesktopAuthError> load_cached_operational_area(
    database::Database& database, const database::LocalSessionProfile& profile, OperationalArea area) {
  // The key names the property and the area but no user, so the copy has to pass through
  // visible_copy before it is answered.
  auto stored =
      database::load_checked_snapshot(database, profile.property_id, kOperationalAreaResourceType, area_name(area));
  if (!stored) return std::unexpected(auth::local_error(std::move(stored.error())));
  // Two layers of result: the outer one fails when the store cannot be read, the inner one is
  // empty when nothing is stored under this key. Only the second case asks the user to connect.
  if (!*stored) {
    return std::unexpected(
        auth::auth_error(kOperationalCacheEmptyCode, "Connect once to prepare this workspace for offline use."));
  }
  auto visible = visible_copy(std::move((*stored)->data), area, profile);
  if (!visible) return std::unexpected(std::move(visible.error()));
  return SnapshotEnvelope{std::move(*visible), SnapshotSource::Cache, std::move((*stored)->cached_at)};
}

std::expected<SnapshotEnvelope, auth::DesktopAuthError> load_operational_snapshot(const OperationsCloud& cloud,
                                                                                  OperationalArea area) {
  auto loaded = database::load_session_profile(cloud.database);
  if (!loaded) return std::unexpected(auth::local_error(std::move(loaded.error())));
  if (!*loaded) {
    return std::unexpected(auth::auth_error("DESKTOP_AUTH_REQUIRED", "Sign in before opening hotel operations."));
  }
  // Refers into `loaded`, which must stay alive and unmoved until the function returns.
  const database::LocalSessionProfile& profile = **loaded;

  const AreaReadPlan plan = plan_area_read(area, profile);
  if (plan.paths.empty()) {
    return std::unexpected(
        auth::auth_error("DESKTOP_PERMISSION_DENIED", "This account cannot view that operational workspace."));
  }

  nlohmann::json data = nlohmann::json::object();
  for (const std::string_view path : plan.paths) {
    auto body = get_value(cloud, path);
    if (!body) {
      // One unreachable path gives up the whole gathering. If the third of three paths is
      // unreachable, the two bodies already in `data` are dropped and the snapshot, not yet
      // overwritten by this load, is answered. Old and new bodies are therefore not mixed.
      if (is_unreachable(body.error())) return load_cached_operational_area(cloud.database, profile, area);
      return std::unexpected(std::move(body.error()));
    }
    // A single-path plan answers the body itself; otherwise each body sits under its path's
    // resource key, which adds the extra level of depth.
    if (plan.single) {
      data = std::move(*body);
    } else {
      data[std::string(resource_key(path))] = std::move(*body);
    }
  }
  // The bootstrap carries its own payment methods and is kept as the cloud sent it.
  if (area == OperationalArea::FrontDesk && !plan.single) {
    // A profile that may not use payment methods still gets the key, with an empty list and
    // without a request.
    data[std::string(kPaymentMethodsKey)] =
        may_use_payment_methods(profile) ? load_payment_methods(cloud, profile) : nlohmann::json::array();
  }

  // Written once: the same text is sealed and answered.
  auto text = common::write_checked_json(data, kAreaDataMaxDepth);
  if (!text) return std::unexpected(auth::local_error("The workspace data could not be written."));
  const std::string_view resource_id = area_name(area);
  auto cached_at = database::save_snapshot_text(cloud.database, profile.property_id, kOperationalAreaResourceType,
                                                resource_id, *text);
  // A failed save fails the load even though the cloud answered, since the envelope needs the time
  // that saving returns.
  if (!cached_at) return std::unexpected(auth::local_error(std::move(cached_at.error())));
  return SnapshotEnvelope{std::move(*text), SnapshotSource::Cloud, std::move(*cached_at)};
}

}  // namespace korvane::operations
