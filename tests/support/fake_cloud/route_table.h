#pragma once
// How each area of the fake cloud adds its routes: every route is logged,
// can be held or scripted by a test, and answers errors as {code, message}.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Each area's routes; add new areas here and in FakeCloud::start.
void add_auth_routes(RouteTable& routes);
void add_health_routes(RouteTable& routes);
void add_replay_routes(RouteTable& routes);

}  // namespace korvane::testing
