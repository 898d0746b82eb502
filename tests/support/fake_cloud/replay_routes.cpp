// What tests read back about the requests the outbox replays. The replay's
// endpoints themselves live with their areas (pos_routes, front_desk_routes,
// operations_routes) on the hotel model.
#include "support/fake_cloud/replay_routes.h"

namespace korvane::testing {

std::size_t requests_with_client_reference(const FakeCloud& cloud, std::string_view reference) {
  std::size_t count = 0;
  for (const RecordedRequest& request : cloud.requests()) {
    const auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) continue;
    const auto found = body.find("clientReference");
    if (found != body.end() && found->is_string() && found->get_ref<const std::string&>() == reference) ++count;
  }
  return count;
}

}  // namespace korvane::testing
