/*
 * Works out which resources of an operational area a profile may read, and trims cached data by
 * the same permissions. Both paths walk kAreaResources, so a change to that table affects fetching
 * and cached display together. The front desk is special: a profile with all three view
 * permissions gets one combined read and the cache untrimmed.
 */
#include "operations/area_resources.h"

#include "auth/session_check.h"

namespace korvane::operations {

namespace {

constexpr std::string_view kPaymentMethodsKey = "paymentMethods";

bool holds_whole_front_desk(const database::LocalSessionProfile& profile) {
  return auth::has_permission(profile, "rooms.view") && auth::has_permission(profile, "reservations.view") &&
         auth::has_permission(profile, "stays.view");
}

}  // namespace

std::string_view resource_key(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  // "a/b/rooms" gives "rooms", and a path without a slash is its own key. The result is a view
  // into `path` and must not outlive its characters.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

AreaReadPlan plan_area_read(OperationalArea area, const database::LocalSessionProfile& profile) {
  if (area == OperationalArea::FrontDesk && holds_whole_front_desk(profile)) {
    return AreaReadPlan{true, {kFrontDeskBootstrapPath}};
  }
  AreaReadPlan plan;
  for (const AreaResource& resource : kAreaResources) {
    if (resource.area == area && auth::has_permission(profile, resource.permission)) {
      plan.paths.push_back(resource.path);
    }
  }
  // Paths keep the table's order; with no matching permission the list is empty.
  return plan;
}

bool sees_whole_cached_area(OperationalArea area, const database::LocalSessionProfile& profile) {
  return area != OperationalArea::FrontDesk || holds_whole_front_desk(profile);
}

nlohmann::json visible_cached_data(OperationalArea area, const nlohmann::json& stored,
                                   const database::LocalSessionProfile& profile) {
  if (sees_whole_cached_area(area, profile)) return stored;
  nlohmann::json visible = nlohmann::json::object();
  // Stored data that is not an object has no keys to filter by, so an empty object is returned.
  if (!stored.is_object()) return visible;
  for (const AreaResource& resource : kAreaResources) {
    if (resource.area != area || !auth::has_permission(profile, resource.permission)) continue;
    const std::string key(resource_key(resource.path));
    // A permitted resource missing from the cache is left out, not added as null.
    if (const auto found = stored.find(key); found != stored.end()) visible[key] = *found;
  }
  if (const auto found = stored.find(kPaymentMethodsKey); found != stored.end()) {
    visible[std::string(kPaymentMethodsKey)] = *found;
  }
  return visible;
}

}  // namespace korvane::operations
