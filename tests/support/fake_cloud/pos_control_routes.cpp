// A control route for the point of sale's names: an end-to-end test gives a
// table or a menu item the name it needs (right-to-left controls, say) on a
// running cloud, and every later bootstrap, order and ticket carries it. The
// contract is listed with the other control routes in control_routes.cpp.
#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

namespace {

void rename(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  const auto body = object_body(request);
  const auto kind = body ? text_member(*body, "kind") : std::nullopt;
  const auto id = body ? text_member(*body, "id") : std::nullopt;
  const auto name = body ? text_member(*body, "name") : std::nullopt;
  if (!kind || !id || !name || (*kind != "table" && *kind != "menuItem")) {
    send_error(response, 400, "CONTROL_INVALID", "A rename needs a kind (table or menuItem), an id and a name.");
    return;
  }
  bool found = false;
  {
    std::lock_guard guard(state.mutex);
    if (*kind == "table") {
      for (DiningTable& table : state.model.tables) {
        if (table.id != *id) continue;
        table.name = *name;
        found = true;
      }
    } else {
      for (MenuCategory& category : state.model.menu) {
        for (MenuItem& item : category.items) {
          if (item.id != *id) continue;
          item.name = *name;
          found = true;
        }
      }
    }
  }
  if (!found) {
    send_error(response, 404, "CONTROL_NOT_FOUND", "No such table or menu item.");
    return;
  }
  send_json(response, 200, {{"kind", *kind}, {"id", *id}, {"name", *name}});
}

}  // namespace

void add_pos_control_routes(RouteTable& routes) {
  CloudState& state = routes.state();
  routes.control("POST", "/__control/pos/names", [&state](const httplib::Request& request, httplib::Response& response) {
    rename(state, request, response);
  });
}

}  // namespace korvane::testing
