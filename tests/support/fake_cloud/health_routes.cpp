// The liveness probe. It needs no session; tests make it answer another
// status, hang or drop the connection with FakeCloud::script and its helpers.
#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

void add_health_routes(RouteTable& routes) {
  routes.get("health/live", [](const httplib::Request&, httplib::Response& response) {
    send_json(response, 200, nlohmann::json{{"status", "ok"}});
  });
}

}  // namespace korvane::testing
