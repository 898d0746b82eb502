// The six endpoints the outbox replays to: point-of-sale orders per outlet,
// reservations, attendance, stock movements and asset movements. Each applies
// a change once: a repeated order reference is refused with the cloud's
// already-created code, a repeated reservation or stock-movement reference
// answers the record made the first time, an attendance record of the same
// employee and day replaces the earlier one, and an asset that is already
// where the movement would take it is refused with its already-applied code.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "common/uuid.h"
#include "support/fake_cloud/replay_routes.h"
#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

namespace {

// What the cloud has applied, by kind and key.
struct ReplayBook {
  std::mutex mutex;
  std::map<std::pair<std::string, std::string>, nlohmann::json> records;  // kind, key
  std::set<std::string> assets_off_premises;                              // by QR code
};

std::string new_id() { return common::new_uuid_v4().value_or(new_cloud_token()); }

bool signed_in(CloudState& state, const httplib::Request& request) {
  std::lock_guard guard(state.mutex);
  return access_session(state, request) != nullptr;
}

// The request's JSON object, or nullopt after answering 400.
std::optional<nlohmann::json> read_object(const httplib::Request& request, httplib::Response& response) {
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) {
    send_error(response, 400, "VALIDATION_ERROR", "The request body must be a JSON object.");
    return std::nullopt;
  }
  return body;
}

// The text member `key`, or nullopt after answering 400.
std::optional<std::string> required_text(const nlohmann::json& body, const char* key, httplib::Response& response) {
  const auto found = body.find(key);
  if (found == body.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    send_error(response, 400, "VALIDATION_ERROR", std::string(key) + " is required.");
    return std::nullopt;
  }
  return found->get<std::string>();
}

// Routes a data request through the session check and the body's shape.
RouteHandler data_route(CloudState& state,
                        std::function<void(const httplib::Request&, const nlohmann::json&, httplib::Response&)> apply) {
  return [&state, apply = std::move(apply)](const httplib::Request& request, httplib::Response& response) {
    if (!signed_in(state, request)) {
      send_error(response, 401, "AUTH_SESSION_EXPIRED", "Your session has expired. Sign in again.");
      return;
    }
    if (auto body = read_object(request, response)) apply(request, *body, response);
  };
}

void create_pos_order(ReplayBook& book, const httplib::Request& request, const nlohmann::json& body,
                      httplib::Response& response) {
  const std::string outlet = request.matches[1];
  if (outlet != "RESTAURANT" && outlet != "BAR") {
    send_error(response, 404, "POS_OUTLET_NOT_FOUND", "This outlet does not exist.");
    return;
  }
  const auto reference = required_text(body, "clientReference", response);
  if (!reference) return;
  std::lock_guard guard(book.mutex);
  const auto key = std::make_pair(std::string("POS_ORDER"), *reference);
  if (book.records.contains(key)) {
    send_error(response, 409, kPosOrderAlreadyCreated, "This order was already created.");
    return;
  }
  nlohmann::json order = body;
  order["id"] = new_id();
  order["outlet"] = outlet;
  order["status"] = "OPEN";
  book.records[key] = order;
  send_json(response, 201, order);
}

// Reservations and stock movements: keyed by their client reference.
void create_referenced(ReplayBook& book, const std::string& kind, const nlohmann::json& body,
                       httplib::Response& response) {
  const auto reference = required_text(body, "clientReference", response);
  if (!reference) return;
  std::lock_guard guard(book.mutex);
  const auto key = std::make_pair(kind, *reference);
  if (const auto found = book.records.find(key); found != book.records.end()) {
    send_json(response, 200, found->second);
    return;
  }
  nlohmann::json record = body;
  record["id"] = new_id();
  book.records[key] = record;
  send_json(response, 201, record);
}

void record_attendance(ReplayBook& book, const nlohmann::json& body, httplib::Response& response) {
  const auto employee = required_text(body, "employeeId", response);
  if (!employee) return;
  const auto day = required_text(body, "workDate", response);
  if (!day) return;
  std::lock_guard guard(book.mutex);
  nlohmann::json& record = book.records[{"ATTENDANCE", *employee + "/" + *day}];
  const bool created = record.is_null();
  const std::string id = created ? new_id() : record["id"].get<std::string>();
  record = body;
  record["id"] = id;
  send_json(response, created ? 201 : 200, record);
}

void move_asset(ReplayBook& book, bool check_out, const nlohmann::json& body, httplib::Response& response) {
  const auto qr_code = required_text(body, "qrCode", response);
  if (!qr_code) return;
  std::lock_guard guard(book.mutex);
  const bool off_premises = book.assets_off_premises.contains(*qr_code);
  if (check_out && off_premises) {
    send_error(response, 409, kAssetAlreadyOffPremises, "This asset is already off the premises.");
    return;
  }
  if (!check_out && !off_premises) {
    send_error(response, 409, kAssetAlreadyOnPremises, "This asset is already on the premises.");
    return;
  }
  if (check_out) {
    book.assets_off_premises.insert(*qr_code);
  } else {
    book.assets_off_premises.erase(*qr_code);
  }
  send_json(response, 201,
            nlohmann::json{{"qrCode", *qr_code}, {"location", check_out ? "OFF_PREMISES" : "ON_PREMISES"}});
}

}  // namespace

void add_replay_routes(RouteTable& routes) {
  CloudState& state = routes.state();
  // Shared by the handlers, which the server keeps for as long as it lives.
  auto book = std::make_shared<ReplayBook>();
  routes.post("pos/([^/]+)/orders", data_route(state, [book](const auto& request, const auto& body, auto& response) {
                create_pos_order(*book, request, body, response);
              }));
  routes.post("reservations/desktop", data_route(state, [book](const auto&, const auto& body, auto& response) {
                create_referenced(*book, "RESERVATION", body, response);
              }));
  routes.post("inventory/movements", data_route(state, [book](const auto&, const auto& body, auto& response) {
                create_referenced(*book, "INVENTORY_MOVEMENT", body, response);
              }));
  routes.post("staff/attendance", data_route(state, [book](const auto&, const auto& body, auto& response) {
                record_attendance(*book, body, response);
              }));
  routes.post("assets/check-out", data_route(state, [book](const auto&, const auto& body, auto& response) {
                move_asset(*book, true, body, response);
              }));
  routes.post("assets/check-in", data_route(state, [book](const auto&, const auto& body, auto& response) {
                move_asset(*book, false, body, response);
              }));
}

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
