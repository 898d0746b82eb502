// The kitchen's and the bar's production boards on the hotel model: the
// orders an outlet has sent, and their moves forward through PREPARING,
// READY and SERVED (never back, never past a closed order).
#include <algorithm>
#include <map>

#include "support/fake_cloud/hotel_json.h"
#include "support/fake_cloud/pos_outlets.h"

namespace korvane::testing {

namespace {

// Doubles as the test for being on a board: a status missing here, such as OPEN or a closed one,
// has no production rank.
const std::map<std::string, int> kProductionRank = {{"SENT", 1}, {"PREPARING", 2}, {"READY", 3}, {"SERVED", 4}};

Reply production_orders(Caller& caller, const httplib::Request& request) {
  auto outlet = request_outlet(request);
  if (auto* refused = std::get_if<Reply>(&outlet)) return *refused;
  // Pointers into the model's own orders. They stay good because model_route() holds the state
  // lock for the whole handler and nothing here adds or removes orders.
  std::vector<const PosOrder*> found;
  for (const PosOrder& order : caller.hotel.orders) {
    if (order.outlet == std::get<std::string>(outlet) && kProductionRank.contains(order.status)) found.push_back(&order);
  }
  // Oldest first by the time sent, or by the time opened when sent_at is empty. The stable sort
  // keeps orders with equal times in the model's order, so repeated reads agree.
  std::stable_sort(found.begin(), found.end(), [](const PosOrder* a, const PosOrder* b) {
    return a->sent_at.value_or(a->opened_at) < b->sent_at.value_or(b->opened_at);
  });
  nlohmann::json orders = nlohmann::json::array();
  for (const PosOrder* order : found) orders.push_back(pos_order_json(caller.state, caller.hotel, *order));
  return ok(orders);
}

Reply production_status(Caller& caller, const httplib::Request& request) {
  auto found = request_order(caller, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  PosOrder& order = *std::get<PosOrder*>(found);
  const auto body = object_body(request);
  const auto status = body ? text_member(*body, "status") : std::nullopt;
  // SENT has a rank, since an order can be in it, but it can't be asked for here.
  if (!status || *status == "SENT" || !kProductionRank.contains(*status)) {
    return invalid("The status must be PREPARING, READY or SERVED.");
  }
  // OPEN has no rank either, so this check must come before the lookup, or a held order would be
  // refused as closed.
  if (order.status == "OPEN") {
    return refuse(409, "POS_ORDER_NOT_SENT", "Order " + order.order_number + " is held at the outlet.");
  }
  const auto current = kProductionRank.find(order.status);
  if (current == kProductionRank.end()) {
    return refuse(409, "POS_ORDER_CLOSED", "Order " + order.order_number + " is " + order.status + ".");
  }
  // Steps may be skipped but not repeated or undone: SENT to READY passes (3 > 1), while READY to
  // READY (3 <= 3) and READY to PREPARING (2 <= 3) are refused.
  if (kProductionRank.at(*status) <= current->second) {
    return refuse(409, "POS_PRODUCTION_STATUS_INVALID",
                  "Order " + order.order_number + " is already " + order.status + ".");
  }
  order.status = *status;
  return ok(pos_order_json(caller.state, caller.hotel, order));
}

}  // namespace

void add_production_routes(RouteTable& routes) {
  CloudState& state = routes.state();
  routes.get("pos/([^/]+)/orders", model_route(state, {"pos.prepare_order"}, production_orders));
  routes.post("pos/([^/]+)/orders/([^/]+)/production-status",
              model_route(state, {"pos.prepare_order"}, production_status));
}

}  // namespace korvane::testing
