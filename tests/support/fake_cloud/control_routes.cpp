// The control routes: how end-to-end tests and scripts/run script faults on
// a running cloud over HTTP (signals only take the whole cloud off the
// network). They live outside the API prefix, are not logged and cannot be
// scripted themselves. The contract:
//
//   POST   /__control/faults   {"method", "path", "fault", "times"?, "status"?, "body"?, "delayMs"?}
//            fault "fail":  answer `status` (default 503) with `body` (any JSON; default a
//                           {code, message} error) instead of the route's own answer
//            fault "hang":  no answer until the faults are cleared, released or the cloud stops
//                           (well past the client's 12-second time-out)
//            fault "close": drop the connection without an answer
//            fault "late":  do the route's work, then hold the answer `delayMs` (default 15000)
//            fault "applied-fail":  do the route's work, then answer `status` (default 502) with
//                           `body` (default a gateway's HTML page) instead of the route's answer
//            fault "applied-close": do the route's work, then drop the connection unanswered
//            fault "applied-late": take the request, wait `delayMs` (default 25000), then do the
//                           route's work and answer: a client with a 12-second time-out has given
//                           up by then, and a repeat it sends meanwhile meets the first still open
//            ("late" and "applied-late" with `delayMs` 0 wait until the faults are cleared or released)
//            fault "hold":  keep requests waiting before the route runs until released
//            `path` is the full path ("/api/v1/pos/BAR/orders") or relative to the API
//            prefix ("pos/BAR/orders"); `times` is how many requests (default 1, -1: all).
//            Answers 200 {"method", "path", "fault", "times"}, or 400 {code, message}.
//   DELETE /__control/faults   clears every fault and lets every held or hanging request go.
//   POST   /__control/release  {"method", "path"} lets that route's held requests go; an
//                              empty body lets every held and hanging request go.
//   GET    /__control/requests the request log: [{"method", "path", "target", "body"}]
//                              (?path= keeps one full path).
//   GET    /__control/late     ?method=&path= (full or relative path): {"done": n}, how many
//                              "late" answers of that route have done their work so far,
//                              whether or not they are still withheld.
//   POST   /__control/reset    the hotel back to its seed (sessions and accounts stay).
//   POST   /__control/pos/names {"kind": "table" or "menuItem", "id", "name"} renames that
//                              table or menu item (any text, bidi controls included); later
//                              bootstraps, orders and tickets carry the name. Answers 200
//                              {"kind", "id", "name"}, 400 or 404 {code, message}
//                              (pos_control_routes.cpp).
//   POST   /__control/profile  {"email", "firstName"?, "lastName"?, "propertyName"?, "timezone"?}
//                              renames that user and the user's property as every later session
//                              shows them (sign-in, "auth/me", refresh), to try names of any length
//                              or direction, or a zone the workstation does not know ("WAT"); the
//                              hotel's records are not touched. Answers 200 {"email"}, 400 or 404.
//
// Folio payments, split payments and charges (POST stays/{id}/payments, .../payments/split,
// .../charges) post once per `clientReference` of their body: a repeat on the same route answers
// the first request's status and body and posts nothing; one that arrives while the first is
// still in progress (held, or late under "applied-late") waits for it. A first request that
// ends without a 2xx (a refusal, "fail", "hang", "close") leaves the reference free.
#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

namespace {

void answer(httplib::Response& response, int status, const nlohmann::json& body) { send_json(response, status, body); }

std::string full_path(const std::string& path) {
  if (path.starts_with("/")) return path;
  return api_path(path);
}

void add_fault(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  const auto body = object_body(request);
  const auto method = body ? text_member(*body, "method") : std::nullopt;
  const auto path = body ? text_member(*body, "path") : std::nullopt;
  const auto fault = body ? text_member(*body, "fault") : std::nullopt;
  if (!method || !path || !fault || path->empty()) {
    send_error(response, 400, "CONTROL_INVALID", "A fault needs a method, a path and a fault.");
    return;
  }
  int times = 1;
  if (const auto found = body->find("times"); found != body->end()) {
    if (!found->is_number_integer() || found->get<int>() == 0 || found->get<int>() < -1) {
      send_error(response, 400, "CONTROL_INVALID", "times must be a positive count or -1.");
      return;
    }
    times = found->get<int>();
  }
  const CloudState::RouteKey route{*method, full_path(*path)};
  ScriptedAnswer scripted;
  if (*fault == "fail") {
    scripted.kind = ScriptedAnswer::Kind::Reply;
    scripted.status = body->value("status", 503);
    const auto given = body->find("body");
    scripted.body = given == body->end()
                        ? nlohmann::json{{"code", "SERVICE_UNAVAILABLE"},
                                         {"message", "The service is temporarily unavailable."}}
                              .dump()
                        : (given->is_string() ? given->get<std::string>() : given->dump());
    if (scripted.status < 100 || scripted.status > 599) {
      send_error(response, 400, "CONTROL_INVALID", "status must be an HTTP status.");
      return;
    }
  } else if (*fault == "applied-fail") {
    const auto given = body->find("body");
    scripted = applied_then_failed(body->value("status", 502),
                                   given == body->end() ? std::string()
                                                        : (given->is_string() ? given->get<std::string>() : given->dump()));
    if (scripted.status < 100 || scripted.status > 599) {
      send_error(response, 400, "CONTROL_INVALID", "status must be an HTTP status.");
      return;
    }
  } else if (*fault == "applied-close") {
    scripted.kind = ScriptedAnswer::Kind::AppliedClose;
  } else if (*fault == "hang") {
    scripted.kind = ScriptedAnswer::Kind::Hang;
  } else if (*fault == "close") {
    scripted.kind = ScriptedAnswer::Kind::Close;
  } else if (*fault == "late") {
    scripted.kind = ScriptedAnswer::Kind::Late;
    scripted.delay = std::chrono::milliseconds(body->value("delayMs", 15000));
  } else if (*fault == "applied-late") {
    scripted.kind = ScriptedAnswer::Kind::AppliedLate;
    scripted.delay = std::chrono::milliseconds(body->value("delayMs", 25000));
  } else if (*fault != "hold") {
    send_error(response, 400, "CONTROL_INVALID",
               "fault must be fail, applied-fail, applied-close, applied-late, hang, close, late or hold.");
    return;
  }
  {
    std::lock_guard guard(state.mutex);
    if (*fault == "hold") {
      state.add_hold(route);
    } else {
      state.scripts.push_back(CloudState::Script{route, scripted, times});
    }
  }
  answer(response, 200, {{"method", route.first}, {"path", route.second}, {"fault", *fault}, {"times", times}});
}

void clear_faults(CloudState& state, httplib::Response& response) {
  {
    std::lock_guard guard(state.mutex);
    state.scripts.clear();
    for (auto& hold : state.holds) hold.released = true;
    ++state.hang_generation;
  }
  state.changed.notify_all();
  answer(response, 200, {{"cleared", true}});
}

void release(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  const auto body = object_body(request);
  const auto method = body ? text_member(*body, "method") : std::nullopt;
  const auto path = body ? text_member(*body, "path") : std::nullopt;
  {
    std::lock_guard guard(state.mutex);
    if (method && path) {
      const CloudState::RouteKey route{*method, full_path(*path)};
      for (auto& hold : state.holds) {
        if (hold.route == route) hold.released = true;
      }
    } else {
      for (auto& hold : state.holds) hold.released = true;
      ++state.hang_generation;
    }
  }
  state.changed.notify_all();
  answer(response, 200, {{"released", true}});
}

void list_requests(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  const std::string only = request.get_param_value("path");
  nlohmann::json listed = nlohmann::json::array();
  {
    std::lock_guard guard(state.mutex);
    for (const RecordedRequest& recorded : state.log) {
      if (!only.empty() && recorded.path != only) continue;
      listed.push_back(
          {{"method", recorded.method}, {"path", recorded.path}, {"target", recorded.target}, {"body", recorded.body}});
    }
  }
  answer(response, 200, listed);
}

void rename(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  const auto body = object_body(request);
  const auto email = body ? text_member(*body, "email") : std::nullopt;
  if (!email) {
    send_error(response, 400, "CONTROL_INVALID", "A profile change needs the user's email.");
    return;
  }
  for (const char* key : {"firstName", "lastName", "propertyName", "timezone"}) {
    if (body->contains(key) && !(*body)[key].is_string()) {
      send_error(response, 400, "CONTROL_INVALID", std::string(key) + " must be a text.");
      return;
    }
  }
  {
    std::lock_guard guard(state.mutex);
    CloudUser* user = nullptr;
    for (CloudUser& candidate : state.hotel.users) {
      if (candidate.email == *email) user = &candidate;
    }
    if (user == nullptr) {
      send_error(response, 404, "CONTROL_NOT_FOUND", "No such user.");
      return;
    }
    if (const auto first = text_member(*body, "firstName")) user->first_name = *first;
    if (const auto last = text_member(*body, "lastName")) user->last_name = *last;
    for (CloudProperty& property : state.hotel.properties) {
      if (property.id != user->property_id) continue;
      if (const auto name = text_member(*body, "propertyName")) property.name = *name;
      if (const auto zone = text_member(*body, "timezone")) property.timezone = *zone;
    }
  }
  answer(response, 200, {{"email", *email}});
}

void count_late(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  const std::string method = request.get_param_value("method");
  const std::string path = request.get_param_value("path");
  if (method.empty() || path.empty()) {
    send_error(response, 400, "CONTROL_INVALID", "Name the route's method and path.");
    return;
  }
  std::size_t done = 0;
  {
    std::lock_guard guard(state.mutex);
    const auto found = state.late_done.find({method, full_path(path)});
    if (found != state.late_done.end()) done = found->second;
  }
  answer(response, 200, {{"done", done}});
}

void reset(CloudState& state, httplib::Response& response) {
  {
    std::lock_guard guard(state.mutex);
    state.model = seed_model_for(state.hotel);
    // The references of the hotel just replaced; those still in progress are let go by their requests.
    std::erase_if(state.referenced_answers, [](const auto& entry) { return entry.second.done; });
  }
  answer(response, 200, {{"reset", true}});
}

}  // namespace

void add_control_routes(RouteTable& routes) {
  CloudState& state = routes.state();
  routes.control("POST", "/__control/faults",
                 [&state](const httplib::Request& request, httplib::Response& response) {
                   add_fault(state, request, response);
                 });
  routes.control("DELETE", "/__control/faults",
                 [&state](const httplib::Request&, httplib::Response& response) { clear_faults(state, response); });
  routes.control("POST", "/__control/release", [&state](const httplib::Request& request, httplib::Response& response) {
    release(state, request, response);
  });
  routes.control("GET", "/__control/requests",
                 [&state](const httplib::Request& request, httplib::Response& response) {
                   list_requests(state, request, response);
                 });
  routes.control("POST", "/__control/profile", [&state](const httplib::Request& request, httplib::Response& response) {
    rename(state, request, response);
  });
  routes.control("GET", "/__control/late",
                 [&state](const httplib::Request& request, httplib::Response& response) {
                   count_late(state, request, response);
                 });
  routes.control("POST", "/__control/reset",
                 [&state](const httplib::Request&, httplib::Response& response) { reset(state, response); });
}

}  // namespace korvane::testing
