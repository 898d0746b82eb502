#pragma once
// Everything the fake cloud's routes share, behind one lock.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/fake_cloud/hotel_model.h"
#include "support/fake_cloud/sample_hotel.h"

namespace korvane::testing {

inline constexpr std::string_view kApiPrefix = "/api/v1";

// "/api/v1/" + relative: the full path of an endpoint.
[[nodiscard]] std::string api_path(std::string_view relative);

// One request as it reached the cloud.
struct RecordedRequest {
  std::string method;
  std::string path;    // without the query
  std::string target;  // path and query as sent
  std::string cookie;  // the Cookie header, "" when absent
  std::string user_agent;
  std::optional<std::string> content_type;
  std::string body;
  std::optional<std::string> authorization;
};

// What a scripted route answers instead of its normal reply.
struct ScriptedAnswer {
  enum class Kind {
    Reply,  // status, body and content type exactly as given
    Hang,   // no answer until released or the cloud stops
    Close,  // the connection is dropped without any reply
    // The route does its work (an order is created, a payment recorded), then
    // the answer waits `delay` (or until hangs are released): the change is
    // made although the client gave up waiting.
    Late,
    // The route does its work, then the answer is replaced by status, body
    // and content type as given: a gateway failing after the cloud
    // committed.
    AppliedReply,
    // The route does its work, then the connection is dropped unanswered.
    AppliedClose,
    // The request waits `delay` (or until hangs are released) before the
    // route does its work and answers: a cloud that takes the request and
    // applies it after the client has given up waiting.
    AppliedLate,
  };
  Kind kind = Kind::Reply;
  int status = 500;
  std::string body;
  std::string content_type = "application/json";
  std::vector<std::pair<std::string, std::string>> headers;  // e.g. Location
  std::chrono::milliseconds delay{0};  // Late, AppliedLate: how long (0: until hangs are released)
};

// An AppliedReply answer: `status` with `body`, or, when `body` is empty, the
// HTML page a gateway sends in front of a failing cloud.
[[nodiscard]] ScriptedAnswer applied_then_failed(int status, std::string body);

// A signed-in session at the cloud: tokens rotate on every refresh.
struct TokenSession {
  std::string user_email;
  std::string access_token;
  std::string refresh_token;
  bool access_valid = true;
  bool refresh_valid = true;
};

struct CloudState {
  using RouteKey = std::pair<std::string, std::string>;  // method, path

  struct Script {
    RouteKey route;
    ScriptedAnswer answer;
    int remaining = 1;  // -1: for every request
  };
  struct Hold {
    RouteKey route;
    bool released = false;
    std::size_t waiting = 0;
    std::size_t id = 0;  // set by add_hold
  };
  struct JsonRoute {
    int status = 200;
    std::string body;
  };
  // What the first request with a client reference answered, for the routes
  // that recognise a repeat (RouteTable::post_once). Held from the moment the
  // first request arrives: a repeat waits while it is in progress.
  struct ReferencedAnswer {
    bool done = false;
    int status = 0;
    std::string body;
    std::string content_type;
  };

  mutable std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  std::size_t hang_generation = 0;

  HotelSeed hotel;
  // The hotel's records behind every data route (see hotel_model.h).
  HotelModel model;
  std::vector<TokenSession> sessions;
  std::vector<RecordedRequest> log;
  std::vector<Script> scripts;
  std::vector<Hold> holds;
  std::map<RouteKey, JsonRoute> json_routes;
  // Keyed by path and client reference.
  std::map<std::string, ReferencedAnswer> referenced_answers;
  // Late answers per route whose work is done, counted as each route body
  // returns (the answer itself may still be withheld).
  std::map<RouteKey, std::size_t> late_done;

  std::size_t next_hold_id = 0;

  // These expect `mutex` held.
  void add_hold(RouteKey route);
  [[nodiscard]] const CloudUser* find_user(const std::string& email) const;
  [[nodiscard]] const CloudProperty* find_property(const std::string& id) const;
  [[nodiscard]] const CloudUser* find_user_by_id(std::string_view id) const;
  [[nodiscard]] TokenSession* session_by_access(const std::string& token);
  [[nodiscard]] TokenSession* session_by_refresh(const std::string& token);
  // The body of a session reply for `user`.
  [[nodiscard]] nlohmann::json api_session(const CloudUser& user) const;
};

// The model seeded for the first property of `seed` (its name, currency and
// a clock for its zone).
[[nodiscard]] HotelModel seed_model_for(const HotelSeed& seed);

// A fresh opaque token (64 hex digits).
[[nodiscard]] std::string new_cloud_token();

}  // namespace korvane::testing
