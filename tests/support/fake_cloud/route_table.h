#pragma once
// How each area of the fake cloud adds its routes: every route is logged,
// can be held or scripted by a test, and answers errors as {code, message}.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "support/fake_cloud/cloud_state.h"

namespace korvane::testing {

using RouteHandler = std::function<void(const httplib::Request&, httplib::Response&)>;

class RouteTable {
 public:
  RouteTable(httplib::Server& server, CloudState& state) : server_(server), state_(state) {}

  // `path` is relative to the API prefix ("auth/login") and may be a regular
  // expression, as httplib matches it.
  void get(std::string_view path, RouteHandler handler);
  void post(std::string_view path, RouteHandler handler);
  void patch(std::string_view path, RouteHandler handler);
  // A POST that posts once per client reference: a request whose JSON body
  // carries a `clientReference` text the route has taken before answers what
  // the first one did (status and body) and does nothing; one that arrives
  // while the first is still in progress waits for it. Only a first request
  // the route completed with a 2xx keeps its reference; any other leaves it
  // free for the next.
  void post_once(std::string_view path, RouteHandler handler);

  // A route outside the API prefix that is neither logged nor scriptable
  // (the control routes: they must work while every data route is failing).
  void control(std::string_view method, std::string_view full_path, RouteHandler handler);

  // The last routes: any other path answers a test-defined JSON route (see
  // FakeCloud::serve_json) or 404.
  void add_fallbacks();

  [[nodiscard]] CloudState& state() { return state_; }

 private:
  httplib::Server& server_;
  CloudState& state_;
};

void send_json(httplib::Response& response, int status, const nlohmann::json& body);
void send_error(httplib::Response& response, int status, std::string_view code, std::string_view message);

// The value of cookie `name` in the request's Cookie header.
[[nodiscard]] std::optional<std::string> request_cookie(const httplib::Request& request, std::string_view name);

// The session whose access cookie the request carries (expects the state
// lock held), or nullptr.
[[nodiscard]] TokenSession* access_session(CloudState& state, const httplib::Request& request);

// --- routes on the hotel model -------------------------------------------------------

// What a model route answers: a status and a JSON body.
struct Reply {
  int status = 200;
  nlohmann::json body;
};
[[nodiscard]] Reply ok(nlohmann::json body);
[[nodiscard]] Reply created(nlohmann::json body);
// A refusal with the cloud's {code, message} body.
[[nodiscard]] Reply refuse(int status, std::string_view code, std::string_view message);
[[nodiscard]] Reply not_found(std::string_view code, std::string_view message);
[[nodiscard]] Reply invalid(std::string_view message);  // 422 VALIDATION_ERROR

// The signed-in caller of a model route; valid while the state lock is held,
// which it is for the whole of the route's body.
struct Caller {
  const CloudUser& user;
  CloudState& state;
  HotelModel& hotel;
  [[nodiscard]] bool may(std::string_view permission) const;
};

using ModelHandler = std::function<Reply(Caller&, const httplib::Request&)>;

// A data route on the hotel model: 401 without a valid access cookie, 403
// when the user holds none of `permissions` (an empty list admits every
// signed-in user of the hotel), else `handler` under the state lock.
[[nodiscard]] RouteHandler model_route(CloudState& state, std::vector<std::string> permissions, ModelHandler handler);

// The request's JSON object body, or nullopt.
[[nodiscard]] std::optional<nlohmann::json> object_body(const httplib::Request& request);
// Member `key` of `body` as text: nullopt when absent, null or not a text.
[[nodiscard]] std::optional<std::string> text_member(const nlohmann::json& body, std::string_view key);
// The text with blanks trimmed from both ends.
[[nodiscard]] std::string trimmed(std::string_view text);

inline constexpr std::string_view kPermissionDeniedCode = "PERMISSION_DENIED";

// Each area's routes; add new areas here and in FakeCloud::start.
void add_auth_routes(RouteTable& routes);
void add_health_routes(RouteTable& routes);
void add_front_desk_routes(RouteTable& routes);
void add_operations_routes(RouteTable& routes);
void add_pos_routes(RouteTable& routes);
void add_production_routes(RouteTable& routes);
void add_finance_routes(RouteTable& routes);
void add_messages_routes(RouteTable& routes);
void add_control_routes(RouteTable& routes);
void add_pos_control_routes(RouteTable& routes);

}  // namespace korvane::testing
