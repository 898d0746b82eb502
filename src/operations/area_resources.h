#pragma once
// Which cloud resources make up each operational area, and which of them a
// signed-in user may read.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "database/local_session_profile.h"
#include "operations/operational_records.h"

namespace korvane::operations {

struct AreaResource {
  OperationalArea area;
  std::string_view path;
  std::string_view permission;
};

// In the order the resources are requested.
inline constexpr AreaResource kAreaResources[] = {
    {OperationalArea::FrontDesk, "rooms", "rooms.view"},
    {OperationalArea::FrontDesk, "reservations", "reservations.view"},
    {OperationalArea::FrontDesk, "stays", "stays.view"},
    {OperationalArea::Inventory, "inventory/bootstrap", "inventory.view"},
    {OperationalArea::Attendance, "staff/bootstrap", "staff.view"},
    {OperationalArea::Assets, "assets", "assets.view"},
    {OperationalArea::Assets, "assets/summary", "assets.view"},
    {OperationalArea::Assets, "assets/departments", "assets.view"},
};

// One request in place of the three front-desk lists, for a user who may
// read all three; its body is the area data as received.
inline constexpr std::string_view kFrontDeskBootstrapPath = "stays/front-desk-bootstrap";

// The member under which a resource's body lands: the text after its last
// "/" ("inventory/bootstrap" gives "bootstrap").
[[nodiscard]] std::string_view resource_key(std::string_view path);

struct AreaReadPlan {
  bool single = false;  // the front-desk bootstrap
  std::vector<std::string_view> paths;
};

// The requests for `area` under the profile's permissions; no path at all
// means the user may not see the area.
[[nodiscard]] AreaReadPlan plan_area_read(OperationalArea area, const database::LocalSessionProfile& profile);

// Whether a cached copy of `area` is answered as stored: true for every area
// but the front desk, and for a user holding all three front-desk views.
[[nodiscard]] bool sees_whole_cached_area(OperationalArea area, const database::LocalSessionProfile& profile);

// A cached front-desk copy as this user may see it. The copy may have been
// made by someone allowed more: a user who does not hold all three view
// permissions gets only the lists they could have read live, plus the
// payment methods. Other areas come back unchanged.
[[nodiscard]] nlohmann::json visible_cached_data(OperationalArea area, const nlohmann::json& stored,
                                                 const database::LocalSessionProfile& profile);

}  // namespace korvane::operations
