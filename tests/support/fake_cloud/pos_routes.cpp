// The point of sale on the hotel model: each outlet's bootstrap (menu with
// stock, tables, open orders, in-house stays, payment methods, approvers),
// new orders (held at the outlet or sent to production; a repeated client
// reference is refused with POS_ORDER_ALREADY_CREATED so a replay never makes
// a second order), completion by payments, room posting or the Owner/MD
// account, the day's history and voids.
#include <algorithm>
#include <cmath>
#include <set>

#include "support/fake_cloud/hotel_json.h"
#include "support/fake_cloud/owner_house_postings.h"
#include "support/fake_cloud/pos_outlets.h"
#include "support/fake_cloud/replay_routes.h"

namespace korvane::testing {

namespace {

const std::set<std::string> kOrderTypes = {"DINE_IN", "TAKEAWAY", "ROOM_SERVICE"};

// Callers pass an order that is already COMPLETED or VOIDED. Any status other than VOIDED is
// reported as completed, so an open order must not reach this.
Reply order_closed(const PosOrder& order) {
  if (order.status == "VOIDED") {
    return refuse(409, "POS_ORDER_ALREADY_VOIDED", "Order " + order.order_number + " was voided.");
  }
  return refuse(409, "POS_ORDER_ALREADY_COMPLETED", "Order " + order.order_number + " is already completed.");
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Expects an outlet that request_outlet has accepted; an unknown name would give empty categories,
// tables and orders rather than a refusal. Menu, tables and orders are filtered by outlet, while
// stays, payment methods and approvers are the same for the whole hotel.
nlohmann::json bootstrap(Caller& caller, const std::string& outlet) {
  HotelModel& hotel = caller.hotel;
  nlohmann::json categories = nlohmann::json::array();
  for (const MenuCategory& category : hotel.menu) {
    if (category.outlet != outlet) continue;
    nlohmann::json items = nlohmann::json::array();
    for (const MenuItem& item : category.items) {
      // A null availableQuantity means the item's stock is not counted, which a client must tell
      // apart from a counted item with none left.
      nlohmann::json entry = {{"id", item.id},
                              {"name", item.name},
                              {"price", decimal_text(item.price)},
                              {"stockControlled", item.stock_controlled},
                              {"availableQuantity", item.stock_controlled ? nlohmann::json(decimal_text(item.available))
                                                                          : nlohmann::json(nullptr)}};
      // The key is left out, not sent as an empty string, when there is no description.
      if (!item.description.empty()) entry["description"] = item.description;
      items.push_back(entry);
    }
    categories.push_back({{"id", category.id}, {"name", category.name}, {"items", items}});
  }
  nlohmann::json tables = nlohmann::json::array();
  for (const DiningTable& table : hotel.tables) {
    if (table.outlet != outlet) continue;
    tables.push_back({{"id", table.id},
                      {"code", table.code},
                      {"name", table.name},
                      {"area", table.area},
                      {"capacity", table.capacity}});
  }
  nlohmann::json orders = nlohmann::json::array();
  for (const PosOrder& order : hotel.orders) {
    // Every status but the two closed ones is listed, so held, sent and served orders all stay
    // visible until they are settled or voided.
    if (order.outlet == outlet && order.status != "COMPLETED" && order.status != "VOIDED") {
      orders.push_back(pos_order_json(caller.state, hotel, order));
    }
  }
  nlohmann::json stays = nlohmann::json::array();
  for (const Stay& stay : hotel.stays) {
    if (stay.status != "IN_HOUSE") continue;
    const Guest* guest = hotel.guest(stay.guest_id);
    // A stay whose guest record is not found is still listed, with empty names, so a room posting
    // can still choose it.
    stays.push_back({{"id", stay.id},
                     {"stayNumber", stay.stay_number},
                     {"room", room_ref_json(hotel, stay.room_id)},
                     {"primaryGuest",
                      {{"firstName", guest ? guest->first_name : ""}, {"lastName", guest ? guest->last_name : ""}}}});
  }
  return {{"property", {{"id", hotel.property_id}, {"name", hotel.property_name}, {"currency", hotel.currency}}},
          {"outlet", outlet},
          {"categories", categories},
          {"tables", tables},
          {"orders", orders},
          {"stays", stays},
          {"paymentMethods", active_payment_methods_json(hotel)},
          {"ownerHouseApprovers", owner_house_approvers_json(caller.state)}};
}

// Validates everything before it changes the hotel: stock is taken, the order number drawn and the
// order stored only once no refusal can follow. The price comes from the menu, never from the
// request body.
Reply create_order(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  auto outlet = request_outlet(request);
  if (auto* refused = std::get_if<Reply>(&outlet)) return *refused;
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  const auto reference = text_member(*body, "clientReference");
  if (!reference || reference->empty()) return invalid("clientReference is required.");
  // Searches the orders of both outlets in any status, so a reference stays used even after its
  // order was voided or completed. It runs before the other fields are checked, so a replay gets
  // this answer whatever else its body holds.
  for (const PosOrder& existing : hotel.orders) {
    if (existing.client_reference == *reference) {
      return refuse(409, kPosOrderAlreadyCreated,
                    "Order " + existing.order_number + " was already created for this reference.");
    }
  }
  const auto type = text_member(*body, "orderType");
  const auto action = text_member(*body, "action");
  if (!type || !kOrderTypes.contains(*type)) return invalid("Choose dine in, takeaway or room service.");
  if (!action || (*action != "HOLD" && *action != "SEND")) return invalid("The action must be HOLD or SEND.");
  const auto items = body->find("items");
  if (items == body->end() || !items->is_array() || items->empty()) return invalid("An order needs at least one item.");

  PosOrder order;
  order.stay_id = text_member(*body, "stayId");
  // A stay is optional for dine-in and takeaway, but one that is given must be in house whatever
  // the order type. Room service is refused without one.
  if (order.stay_id) {
    const Stay* stay = hotel.stay(*order.stay_id);
    if (stay == nullptr || stay->status != "IN_HOUSE") {
      return refuse(422, "POS_STAY_NOT_FOUND", "The guest room is not an in-house stay.");
    }
  } else if (*type == "ROOM_SERVICE") {
    return invalid("Room service needs an in-house stay.");
  }
  // Stock is checked for the whole order before any of it is taken.
  std::map<std::string, Hundredths> wanted;
  // Builds the order lines and, beside them, the total wanted of each item. The same item on two
  // lines keeps both lines but is summed in the map: 2.00 and 2.00 count as 4.00, so they are
  // refused when 3.00 is available although each line alone would fit.
  for (const nlohmann::json& entry : *items) {
    const auto item_id = entry.is_object() ? text_member(entry, "menuItemId") : std::nullopt;
    const MenuItem* item = item_id ? hotel.menu_item(*item_id) : nullptr;
    if (item == nullptr) return refuse(422, "POS_MENU_ITEM_NOT_FOUND", "An ordered item is not on the menu.");
    const auto quantity = entry.contains("quantity") ? read_decimal(entry["quantity"]) : std::nullopt;
    // Quantities are in hundredths, so 99900 is 999.00, and a half portion of 0.5 is accepted as
    // 50. The limit holds for each line, not for the sum over lines of the same item.
    if (!quantity || *quantity <= 0 || *quantity > 99900) return invalid("Each quantity must be above 0 and at most 999.");
    wanted[item->id] += *quantity;
    // Name and price are written into the line as they stand at ordering, and the line total is
    // worked out from that price.
    order.lines.push_back({new_record_id(), item->id, item->name, *quantity, item->price,
                           times_quantity(item->price, *quantity), text_member(entry, "notes")});
  }
  for (const auto& [item_id, quantity] : wanted) {
    // The lookup needs no null test, since each id in the map came from an item found in the loop
    // above.
    const MenuItem* item = hotel.menu_item(item_id);
    if (item->stock_controlled && item->available < quantity) {
      return refuse(409, "POS_ITEM_OUT_OF_STOCK",
                    item->name + " has only " + decimal_text(item->available) + " available.");
    }
  }
  // A second pass, so that a shortage of the last item cannot leave the earlier ones already
  // reduced. Held orders take stock just as sent ones do; void_order puts it back.
  for (const auto& [item_id, quantity] : wanted) {
    MenuItem* item = hotel.menu_item(item_id);
    if (item->stock_controlled) item->available -= quantity;
  }
  const std::string& outlet_name = std::get<std::string>(outlet);
  order.id = new_record_id();
  // Each outlet counts on its own, under ORDER_BAR or ORDER_RESTAURANT, so B-7 and R-7 can both
  // exist; the prefix keeps the numbers apart.
  order.order_number = (outlet_name == "BAR" ? "B-" : "R-") + std::to_string(hotel.next_number("ORDER_" + outlet_name));
  order.outlet = outlet_name;
  order.order_type = *type;
  // HOLD gives OPEN and SEND gives SENT; the action was limited to these two above.
  order.status = *action == "SEND" ? "SENT" : "OPEN";
  order.client_reference = *reference;
  order.table_id = text_member(*body, "tableId");
  order.customer_name = text_member(*body, "customerName");
  order.notes = text_member(*body, "notes");
  // Covers that are missing or not a whole number are ignored, not refused, and leave the order's
  // default.
  if (const auto covers = body->find("covers"); covers != body->end() && covers->is_number_integer()) {
    order.covers = covers->get<std::int64_t>();
  }
  order.opened_at = iso_utc(now_instant());
  // Copied from opened_at instead of reading the clock again, so an order sent at once shows the
  // same time for both.
  if (order.status == "SENT") order.sent_at = order.opened_at;
  order.opened_by = caller.user.id;
  hotel.orders.push_back(order);
  // The reply is built from the stored order, not the local one, so it shows what later requests
  // will find.
  return created(pos_order_json(caller.state, hotel, hotel.orders.back()));
}

// Settles a SERVED order in exactly one of three ways. Each branch makes its own checks first and
// returns on a refusal before the order is touched, so a failed attempt leaves it SERVED and it
// can be tried again. The branches meet at the end, where the order becomes COMPLETED.
Reply complete_order(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  auto found = request_order(caller, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  PosOrder& order = *std::get<PosOrder*>(found);
  // Tested before the SERVED check, so a closed order is reported as completed or voided and not
  // as one still to be served.
  if (order.status == "COMPLETED" || order.status == "VOIDED") return order_closed(order);
  if (order.status != "SERVED") {
    return refuse(409, "POS_ORDER_NOT_SERVED",
                  "Order " + order.order_number + " is " + lower(order.status) + ". Mark it served before taking payment.");
  }
  const auto body = object_body(request);
  if (!body) return invalid("The request body must be a JSON object.");
  const auto payments = body->find("payments");
  // An empty payments array counts as no payments, so it can accompany another settlement without
  // conflict.
  const bool has_payments = payments != body->end() && payments->is_array() && !payments->empty();
  // Only the JSON value true selects a room posting; a string such as "true" does not.
  const bool to_room = body->value("postToRoom", nlohmann::json(false)) == true;
  const auto owner = body->find("ownerHouse");
  const bool to_owner = owner != body->end() && owner->is_object();
  // The flags are added as 0 or 1, so the sum is 1 for a single choice. None gives 0 and payments
  // together with a room posting give 2, and both are refused.
  if (static_cast<int>(has_payments) + static_cast<int>(to_room) + static_cast<int>(to_owner) != 1) {
    return invalid("Choose one settlement: payments, a room posting or the Owner/MD account.");
  }
  const Hundredths total = order.total();
  // Read once, so a room charge and the order's completion carry the same time.
  const std::string now = iso_utc(now_instant());

  if (has_payments) {
    // Payments are gathered here and given to the order only after their sum is accepted, so a bad
    // entry late in the list leaves no partial payment behind.
    std::vector<OrderPayment> taken;
    double sum = 0;
    for (const nlohmann::json& entry : *payments) {
      const auto method_id = entry.is_object() ? text_member(entry, "paymentMethodId") : std::nullopt;
      const PaymentMethod* method = method_id ? hotel.payment_method(*method_id) : nullptr;
      if (method == nullptr || !method->active) {
        return refuse(422, "PAYMENT_METHOD_NOT_FOUND", "Choose an active payment method.");
      }
      if (method->type == "CREDIT_ACCOUNT") {
        return refuse(422, "PAYMENT_METHOD_NOT_ALLOWED", method->name + " cannot take a direct payment.");
      }
      const auto amount = entry.find("amount");
      if (amount == entry.end() || !amount->is_number() || !(amount->get<double>() > 0)) {
        return invalid("Every payment needs an amount above 0.");
      }
      auto reference = text_member(entry, "reference");
      // A reference of blanks is treated as none, so it cannot satisfy a method that requires one.
      if (reference && trimmed(*reference).empty()) reference.reset();
      if (method->requires_reference && !reference) {
        return refuse(422, "PAYMENT_REFERENCE_REQUIRED", method->name + " requires a transaction reference.");
      }
      sum += amount->get<double>();
      taken.push_back({new_record_id(), method->id, *read_decimal(*amount), reference});
    }
    // Within half a kobo of the total, as the till checks it.
    if (std::fabs(sum - decimal_number(total)) > 0.005 + 1e-9) {
      return refuse(422, "POS_PAYMENT_TOTAL_MISMATCH",
                    "Payments must equal " + hotel.currency + " " + decimal_text(total) + ".");
    }
    order.payments = taken;
    order.settlement = "DIRECT";
  } else if (to_room) {
    // The stay comes from this request, not from the order, so an order opened without a stay, or
    // for another one, can be posted to the room named now. The order's stay is then replaced to
    // match the charge.
    const auto stay_id = text_member(*body, "stayId");
    Stay* stay = stay_id ? hotel.stay(*stay_id) : nullptr;
    if (stay == nullptr || stay->status != "IN_HOUSE") {
      return refuse(422, "POS_STAY_NOT_FOUND", "The guest room is not an in-house stay.");
    }
    const std::string charge_type = order.outlet == "BAR" ? "BEVERAGE" : "FOOD";
    stay->charges.push_back({new_record_id(), charge_type,
                             (order.outlet == "BAR" ? "Bar order " : "Restaurant order ") + order.order_number, 100,
                             total, total, now, std::nullopt});
    order.stay_id = stay->id;
    order.settlement = "ROOM";
  } else {
    // The route asks for pos.complete_order alone, so the further permission for this settlement
    // has to be checked here.
    if (!caller.may("finance.owner_house.manage")) {
      return refuse(403, kPermissionDeniedCode, "You do not have permission to post to the Owner/MD House Account.");
    }
    // The posting keeps a reference to the ownerHouse object inside body, so body must outlive the
    // call.
    OwnerHousePostingInput posting{*owner, total, "POS_ORDER", order.outlet,
                                   (order.outlet == "BAR" ? "Bar order " : "Restaurant order ") + order.order_number,
                                   std::to_string(order.lines.size()) + " item(s)"};
    auto posted = post_to_owner_house(caller, posting);
    // Field, approver and amount refusals are passed on unchanged, and the order stays SERVED.
    if (auto* refused = std::get_if<Reply>(&posted)) return *refused;
    order.settlement = "OWNER_HOUSE";
  }
  order.status = "COMPLETED";
  order.completed_at = now;
  return ok(pos_order_json(caller.state, hotel, order));
}

// Lists the outlet's orders by opening time, newest first, in every status including voided and
// still open ones.
Reply order_history(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  auto outlet = request_outlet(request);
  if (auto* refused = std::get_if<Reply>(&outlet)) return *refused;
  const auto from = parse_instant(request.get_param_value("from"), hotel.clock);
  const auto to = parse_instant(request.get_param_value("to"), hotel.clock);
  // A parameter given twice is refused too, since get_param_value would read just one of them and
  // hide the ambiguity.
  if (!from || !to || request.get_param_value_count("from") != 1 || request.get_param_value_count("to") != 1) {
    return refuse(422, "POS_HISTORY_RANGE_INVALID", "Give one from and one to time in ISO 8601 form.");
  }
  std::vector<const PosOrder*> found;
  for (const PosOrder& order : hotel.orders) {
    const auto opened = parse_instant(order.opened_at, hotel.clock);
    // The range includes its start and excludes its end: with 08:00 to 20:00, an order opened at
    // 08:00 is listed and one at 20:00 is left to the next range. Adjoining ranges therefore never
    // list an order twice.
    if (order.outlet == std::get<std::string>(outlet) && opened && *opened >= *from && *opened < *to) {
      found.push_back(&order);
    }
  }
  // Compares the times as text, which follows time order as long as they are all UTC in the same
  // ISO 8601 layout.
  std::sort(found.begin(), found.end(), [](const PosOrder* a, const PosOrder* b) { return a->opened_at > b->opened_at; });
  nlohmann::json orders = nlohmann::json::array();
  for (const PosOrder* order : found) orders.push_back(pos_order_json(caller.state, hotel, *order));
  return ok(orders);
}

// Voids an order that is not yet closed, whatever stage it has reached. The reason is checked
// before the status, so a short reason is reported first even for a closed order.
Reply void_order(Caller& caller, const httplib::Request& request) {
  HotelModel& hotel = caller.hotel;
  auto found = request_order(caller, request);
  if (auto* refused = std::get_if<Reply>(&found)) return *refused;
  PosOrder& order = *std::get<PosOrder*>(found);
  const auto body = object_body(request);
  const auto reason = body ? text_member(*body, "reason") : std::nullopt;
  if (!reason || trimmed(*reason).size() < 4) return invalid("Give a reason of at least 4 characters.");
  // Must come before the stock loop: voiding twice would otherwise return the same quantities
  // twice.
  if (order.status == "COMPLETED" || order.status == "VOIDED") return order_closed(order);
  // The stock the order took goes back on the shelf.
  for (const OrderLine& line : order.lines) {
    // A line whose item is no longer on the menu, or is not stock controlled, is passed over. For
    // a counted item with 5.00 available, a line of 2.00 brings it to 7.00.
    if (MenuItem* item = hotel.menu_item(line.menu_item_id); item != nullptr && item->stock_controlled) {
      item->available += line.quantity;
    }
  }
  order.status = "VOIDED";
  order.voided_at = iso_utc(now_instant());
  order.void_reason = trimmed(*reason);
  return ok(pos_order_json(caller.state, hotel, order));
}

}  // namespace

// Reads the first captured group of the route's pattern, so each route that uses it must capture
// the outlet first. The comparison is exact: "bar" is refused.
std::variant<std::string, Reply> request_outlet(const httplib::Request& request) {
  const std::string outlet = request.matches[1].str();
  if (outlet != "RESTAURANT" && outlet != "BAR") return not_found("POS_OUTLET_NOT_FOUND", "This outlet does not exist.");
  return outlet;
}

// Reads the order from the second captured group. An order of the other outlet gets the same 404
// as an unknown one. The pointer leads to the hotel's own order, so complete_order and void_order
// change the stored record through it.
std::variant<PosOrder*, Reply> request_order(Caller& caller, const httplib::Request& request) {
  auto outlet = request_outlet(request);
  if (auto* refused = std::get_if<Reply>(&outlet)) return *refused;
  PosOrder* order = caller.hotel.order(request.matches[2].str());
  if (order == nullptr || order->outlet != std::get<std::string>(outlet)) {
    return not_found("POS_ORDER_NOT_FOUND", "This order does not exist at this outlet.");
  }
  return order;
}

void add_pos_routes(RouteTable& routes) {
  CloudState& state = routes.state();
  // Binds the shared state and the permissions to a handler, so each registration below names just
  // its path, permissions and function.
  const auto route = [&state](std::vector<std::string> permissions, ModelHandler handler) {
    return model_route(state, std::move(permissions), std::move(handler));
  };
  // The outlet is checked here because bootstrap itself takes it as valid.
  routes.get("pos/([^/]+)/bootstrap", route({"pos.view"}, [](Caller& caller, const httplib::Request& request) {
               auto outlet = request_outlet(request);
               if (auto* refused = std::get_if<Reply>(&outlet)) return *refused;
               return ok(bootstrap(caller, std::get<std::string>(outlet)));
             }));
  routes.post("pos/([^/]+)/orders", route({"pos.create_order"}, create_order));
  routes.get("pos/([^/]+)/orders/history", route({"pos.view"}, order_history));
  // The two groups must stay in this order, outlet then order, because request_outlet and
  // request_order read them by position.
  routes.post("pos/([^/]+)/orders/([^/]+)/complete", route({"pos.complete_order"}, complete_order));
  routes.post("pos/([^/]+)/orders/([^/]+)/void", route({"pos.void_order"}, void_order));
}

}  // namespace korvane::testing
