/*
 * Takes each data request through one shared pipeline before its route may answer. wrap() logs the
 * request, waits out a matching hold, deals with repeated client references, then lets a scripted
 * or test-defined JSON answer stand in for the route. Server threads and tests meet in CloudState:
 * its mutex guards the log, holds, scripts and references, and its condition variable wakes
 * whoever waits on them. Routes on the hotel model run inside that pipeline through model_route(),
 * which finds the signed-in user, checks permissions and calls the handler under the same mutex.
 * Fallbacks must be registered last.
 */
#include "support/fake_cloud/route_table.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace korvane::testing {

namespace {

void record(CloudState& state, const httplib::Request& request) {
  // Filled by position, so the order here must follow the members of RecordedRequest. The optional
  // headers start as nullopt and are set only when present, which keeps an absent header apart
  // from an empty one.
  RecordedRequest recorded{request.method,
                           request.path,
                           request.target,
                           request.get_header_value("Cookie"),
                           request.get_header_value("User-Agent"),
                           std::nullopt,
                           request.body,
                           std::nullopt};
  if (request.has_header("Authorization")) recorded.authorization = request.get_header_value("Authorization");
  if (request.has_header("Content-Type")) recorded.content_type = request.get_header_value("Content-Type");
  std::lock_guard guard(state.mutex);
  state.log.push_back(std::move(recorded));
  state.changed.notify_all();
}

// A held route keeps its requests waiting until the test releases it.
void wait_while_held(CloudState& state, const httplib::Request& request) {
  std::unique_lock lock(state.mutex);
  for (auto& hold : state.holds) {
    if (hold.route != CloudState::RouteKey{request.method, request.path} || hold.released) continue;
    // Counted and announced before the wait begins, so a test can wait until a request has reached
    // the hold and only then go on.
    ++hold.waiting;
    state.changed.notify_all();
    // Waiting lets go of the mutex, and state.holds may change meanwhile, which could leave `hold`
    // dangling. The wait therefore looks the hold up again by id each time it wakes, and a hold
    // that is gone counts as released.
    const std::size_t id = hold.id;
    state.changed.wait(lock, [&] {
      if (state.stopping) return true;
      for (const auto& current : state.holds) {
        if (current.id == id) return current.released;
      }
      return true;
    });
    return;
  }
}

// A scripted answer and the hang generation when it was taken: a release
// that comes after this moment lets it go, even before it starts waiting.
struct TakenScript {
  ScriptedAnswer answer;
  std::size_t generation = 0;
};

std::optional<TakenScript> take_script(CloudState& state, const httplib::Request& request) {
  std::lock_guard guard(state.mutex);
  for (auto it = state.scripts.begin(); it != state.scripts.end(); ++it) {
    if (it->route != CloudState::RouteKey{request.method, request.path}) continue;
    // Answer and generation are copied under one lock, before the erase below destroys the script.
    // A release that follows changes the generation and is noticed even if this request isn't
    // waiting yet.
    TakenScript taken{it->answer, state.hang_generation};
    // A script with 2 uses left drops to 1 on the first match and is erased on the second. One
    // that starts at 0 is not counted down and answers until something else removes it.
    if (it->remaining > 0 && --it->remaining == 0) state.scripts.erase(it);
    return taken;
  }
  return std::nullopt;
}

// Shuts the server's side of this request's connection, so the client sees
// the connection end without any reply.
void drop_connection(const httplib::Request& request) {
  // The request gives only port numbers, not its socket, so the socket is found by going through
  // the process's open descriptors in /proc (Linux).
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return;
  while (const dirent* entry = readdir(fds)) {
    const int fd = std::atoi(entry->d_name);
    // Skips the standard streams, and also the "." and ".." entries, which atoi turns into 0.
    if (fd <= 2) continue;
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t local_length = sizeof(local);
    socklen_t peer_length = sizeof(peer);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_length) != 0) continue;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peer_length) != 0) continue;
    if (local.ss_family != AF_INET || peer.ss_family != AF_INET) continue;
    const auto* local_in = reinterpret_cast<const sockaddr_in*>(&local);
    const auto* peer_in = reinterpret_cast<const sockaddr_in*>(&peer);
    // Both ports must match in this direction. With the server on 8080 and a client on 50000, the
    // server's socket is local 8080, peer 50000. A client in the same process holds the reverse
    // pair and is left alone.
    if (ntohs(local_in->sin_port) == request.local_port && ntohs(peer_in->sin_port) == request.remote_port) {
      // Shut down rather than closed: the descriptor still belongs to the server, which closes it
      // itself. Closing it here could free its number for an unrelated file.
      shutdown(fd, SHUT_RDWR);
    }
  }
  closedir(fds);
}

// Waits until hangs taken at `generation` are released, `delay` has passed
// (0: no limit) or the cloud stops.
void wait_for_release(CloudState& state, std::size_t generation, std::chrono::milliseconds delay) {
  std::unique_lock lock(state.mutex);
  // Compares for a difference, not for a greater value, so any change of generation since the
  // script was taken ends the wait. The predicate is checked before sleeping too, so an earlier
  // release isn't missed.
  const auto done = [&] { return state.stopping || state.hang_generation != generation; };
  if (delay.count() > 0) {
    state.changed.wait_for(lock, delay, done);
  } else {
    state.changed.wait(lock, done);
  }
}

bool is_stopping(CloudState& state) {
  std::lock_guard guard(state.mutex);
  return state.stopping;
}

// Writes the scripted answer into the response. For the Applied kinds wrap() has already run the
// route, so its effects stand and only the reply is replaced or lost.
void apply(CloudState& state, const TakenScript& taken, const httplib::Request& request,
           httplib::Response& response) {
  const ScriptedAnswer& answer = taken.answer;
  switch (answer.kind) {
    case ScriptedAnswer::Kind::Reply:
      response.status = answer.status;
      response.body = answer.body;
      if (!answer.content_type.empty()) response.set_header("Content-Type", answer.content_type);
      for (const auto& [name, value] : answer.headers) response.headers.emplace(name, value);
      return;
    case ScriptedAnswer::Kind::Hang:
      wait_for_release(state, taken.generation, std::chrono::milliseconds(0));
      response.status = 503;
      return;
    case ScriptedAnswer::Kind::Close:
      drop_connection(request);
      response.status = 500;
      return;
    case ScriptedAnswer::Kind::AppliedReply:
      // The route's own answer is thrown away, headers and all.
      response.headers.clear();
      response.status = answer.status;
      response.body = answer.body;
      if (!answer.content_type.empty()) response.set_header("Content-Type", answer.content_type);
      for (const auto& [name, value] : answer.headers) response.headers.emplace(name, value);
      return;
    case ScriptedAnswer::Kind::AppliedClose:
      drop_connection(request);
      response.status = 500;
      return;
    case ScriptedAnswer::Kind::Late:
    case ScriptedAnswer::Kind::AppliedLate:
      return;  // handled around the route's own body, in wrap()
  }
}

bool answer_json_route(CloudState& state, const httplib::Request& request, httplib::Response& response);

// The client reference a post_once route keys a request by: its path and the
// body's `clientReference` text; nullopt when the body carries none.
std::optional<std::string> reference_key(const httplib::Request& request) {
  const auto body = object_body(request);
  const auto reference = body ? text_member(*body, "clientReference") : std::nullopt;
  if (!reference || reference->empty()) return std::nullopt;
  // The concrete path is part of the key, so the same reference sent to two outlets' paths makes
  // two separate requests.
  return request.path + "\n" + *reference;
}

// A post_once request's hold on its client reference. It either answers at
// once (a repeat of a finished request) or keeps the reference until the
// route has run; a reference whose request did not complete its work with a
// 2xx is let go when the claim ends, and whoever waits on it goes ahead.
class ReferenceClaim {
 public:
  ReferenceClaim(CloudState& state, const httplib::Request& request, httplib::Response& response) : state_(state) {
    const auto key = reference_key(request);
    if (!key) return;
    std::unique_lock lock(state_.mutex);
    // Ready when the key is unknown, its answer is finished or the cloud is stopping. A first
    // request that failed erases its entry, so one waiter finds the key free and takes it while
    // the others wait on that one.
    const auto finished_or_free = [&] {
      const auto found = state_.referenced_answers.find(*key);
      return state_.stopping || found == state_.referenced_answers.end() || found->second.done;
    };
    state_.changed.wait(lock, finished_or_free);
    if (state_.stopping) {
      response.status = 503;
      answered_ = true;
      return;
    }
    if (const auto found = state_.referenced_answers.find(*key); found != state_.referenced_answers.end()) {
      response.status = found->second.status;
      response.set_content(found->second.body, found->second.content_type);
      answered_ = true;
      return;
    }
    // Added under the same lock as the lookup, so two requests with one key can't both find it
    // free and both run the route.
    state_.referenced_answers.emplace(*key, CloudState::ReferencedAnswer{});
    // Set only by the claim that added the entry. The early returns above leave it empty, so the
    // destructor doesn't erase an entry another request owns.
    key_ = *key;
  }
  ReferenceClaim(const ReferenceClaim&) = delete;
  ReferenceClaim& operator=(const ReferenceClaim&) = delete;
  ~ReferenceClaim() {
    if (!key_) return;
    {
      std::lock_guard guard(state_.mutex);
      state_.referenced_answers.erase(*key_);
    }
    state_.changed.notify_all();
  }

  // The repeat of a finished request was answered with its result.
  [[nodiscard]] bool answered() const { return answered_; }

  // The route has run with this answer: a 2xx keeps the reference taken.
  void settle(const httplib::Response& response) {
    if (!key_) return;
    if (response.status >= 200 && response.status < 300) {
      {
        std::lock_guard guard(state_.mutex);
        auto& kept = state_.referenced_answers[*key_];
        kept = {true, response.status, response.body, response.get_header_value("Content-Type")};
      }
      state_.changed.notify_all();
      // Gives up ownership, so the destructor leaves the finished answer in place for later
      // repeats.
      key_.reset();
    }
  }

 private:
  CloudState& state_;
  std::optional<std::string> key_;
  bool answered_ = false;
};

// The returned handler refers to `state`, which must outlive the server's use of it. The order of
// the steps matters: logging comes first so that held and repeated requests show in the log too.
httplib::Server::Handler wrap(CloudState& state, RouteHandler handler, bool once = false) {
  return [&state, handler = std::move(handler), once](const httplib::Request& request, httplib::Response& response) {
    record(state, request);
    wait_while_held(state, request);
    // Lives until the handler returns. If a scripted or test-defined answer keeps the route from
    // running, the claim ends unsettled and frees the reference, so a retry does the work.
    std::optional<ReferenceClaim> claim;
    if (once) {
      claim.emplace(state, request, response);
      // Leaves before take_script(), so a repeat doesn't use up a script meant for a request that
      // reaches the route.
      if (claim->answered()) return;
    }
    const auto run = [&] {
      handler(request, response);
      // Settled right after the route, before apply() can overwrite the response. After a scripted
      // AppliedReply of 500, a retry still gets the route's own 201.
      if (claim) claim->settle(response);
    };
    if (auto scripted = take_script(state, request)) {
      switch (scripted->answer.kind) {
        case ScriptedAnswer::Kind::Late:
          // The work is done; only the answer is withheld.
          run();
          {
            std::lock_guard guard(state.mutex);
            // Counted once the work is done but before the wait, so a test can tell that the
            // effects are in place while the client still has no answer. The reference is settled
            // by now too, so a repeat is answered without waiting.
            ++state.late_done[{request.method, request.path}];
          }
          state.changed.notify_all();
          wait_for_release(state, scripted->generation, scripted->answer.delay);
          return;
        case ScriptedAnswer::Kind::AppliedLate:
          // Taken now, done later: by then the client has given up.
          wait_for_release(state, scripted->generation, scripted->answer.delay);
          // The wait also ends when the cloud stops. The work must not be applied then, as it was
          // neither due nor released.
          if (is_stopping(state)) {
            response.status = 503;
            return;
          }
          run();
          return;
        case ScriptedAnswer::Kind::AppliedReply:
        case ScriptedAnswer::Kind::AppliedClose:
          // The work is done; the answer is lost on the way back.
          run();
          break;
        default:
          break;
      }
      apply(state, *scripted, request, response);
      return;
    }
    if (answer_json_route(state, request, response)) return;
    run();
  };
}

// A test-defined JSON route (FakeCloud::serve_json) answers in place of the
// route's own reply; false when none is defined for the request.
bool answer_json_route(CloudState& state, const httplib::Request& request, httplib::Response& response) {
  std::unique_lock lock(state.mutex);
  const auto found = state.json_routes.find({request.method, request.path});
  if (found == state.json_routes.end()) return false;
  // Needs the state lock, as sessions are looked up in shared state. Even a test-defined answer
  // requires a valid access cookie.
  if (access_session(state, request) == nullptr) {
    lock.unlock();
    send_error(response, 401, "AUTH_SESSION_EXPIRED", "Your session has expired. Sign in again.");
    return true;
  }
  response.status = found->second.status;
  response.body = found->second.body;
  response.set_header("Content-Type", "application/json");
  return true;
}

}  // namespace

std::string api_path(std::string_view relative) {
  std::string path(kApiPrefix);
  path.append("/").append(relative);
  return path;
}

void RouteTable::get(std::string_view path, RouteHandler handler) {
  server_.Get(api_path(path), wrap(state_, std::move(handler)));
}

void RouteTable::post(std::string_view path, RouteHandler handler) {
  server_.Post(api_path(path), wrap(state_, std::move(handler)));
}

void RouteTable::patch(std::string_view path, RouteHandler handler) {
  server_.Patch(api_path(path), wrap(state_, std::move(handler)));
}

void RouteTable::post_once(std::string_view path, RouteHandler handler) {
  server_.Post(api_path(path), wrap(state_, std::move(handler), true));
}

void RouteTable::control(std::string_view method, std::string_view full_path, RouteHandler handler) {
  const std::string path(full_path);
  if (method == "GET") {
    server_.Get(path, std::move(handler));
  } else if (method == "POST") {
    server_.Post(path, std::move(handler));
  } else if (method == "DELETE") {
    server_.Delete(path, std::move(handler));
  }
}

// httplib takes the first registered pattern that matches, and ".*" matches every path, so a route
// added after these would not be reached. They go through wrap(), which lets unknown paths be
// logged, held, scripted or given a test-defined answer.
void RouteTable::add_fallbacks() {
  auto fallback = [](const httplib::Request&, httplib::Response& response) {
    send_error(response, 404, "NOT_FOUND", "The requested resource does not exist.");
  };
  server_.Get(".*", wrap(state_, fallback));
  server_.Post(".*", wrap(state_, fallback));
  server_.Patch(".*", wrap(state_, fallback));
  server_.Put(".*", wrap(state_, fallback));
  server_.Delete(".*", wrap(state_, fallback));
}

void send_json(httplib::Response& response, int status, const nlohmann::json& body) {
  response.status = status;
  response.set_content(body.dump(), "application/json");
}

void send_error(httplib::Response& response, int status, std::string_view code, std::string_view message) {
  send_json(response, status, nlohmann::json{{"code", code}, {"message", message}});
}

// Walks the header pair by pair and returns the first match. In "a=1; b=x=y", asking for b drops
// the blank after the semicolon and splits at the first equals sign, giving "x=y". A pair without
// an equals sign is passed over.
std::optional<std::string> request_cookie(const httplib::Request& request, std::string_view name) {
  const std::string header = request.get_header_value("Cookie");
  std::string_view rest = header;
  while (!rest.empty()) {
    const std::size_t end = rest.find(';');
    std::string_view pair = rest.substr(0, end);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      return std::string(pair.substr(equals + 1));
    }
    // Needed before the line below: npos + 1 wraps to 0, so nothing would be removed and the loop
    // would not end.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return std::nullopt;
}

TokenSession* access_session(CloudState& state, const httplib::Request& request) {
  const auto token = request_cookie(request, "vardeliqo_access");
  return token ? state.session_by_access(*token) : nullptr;
}

}  // namespace korvane::testing

namespace korvane::testing {

Reply ok(nlohmann::json body) { return Reply{200, std::move(body)}; }

Reply created(nlohmann::json body) { return Reply{201, std::move(body)}; }

Reply refuse(int status, std::string_view code, std::string_view message) {
  return Reply{status, nlohmann::json{{"code", code}, {"message", message}}};
}

Reply not_found(std::string_view code, std::string_view message) { return refuse(404, code, message); }

Reply invalid(std::string_view message) { return refuse(422, "VALIDATION_ERROR", message); }

bool Caller::may(std::string_view permission) const {
  for (const std::string& held : user.permissions) {
    if (held == permission) return true;
  }
  return false;
}

RouteHandler model_route(CloudState& state, std::vector<std::string> permissions, ModelHandler handler) {
  return [&state, permissions = std::move(permissions), handler = std::move(handler)](
             const httplib::Request& request, httplib::Response& response) {
    // Declared outside the locked block so that the body is turned into text and sent after the
    // mutex is free. For that to hold, the reply must carry its own copy of the data.
    Reply reply;
    {
      std::lock_guard guard(state.mutex);
      const TokenSession* session = access_session(state, request);
      // A session whose user can no longer be found is treated like no session and answers 401.
      const CloudUser* user = session != nullptr ? state.find_user(session->user_email) : nullptr;
      if (user == nullptr) {
        reply = refuse(401, "AUTH_SESSION_EXPIRED", "Your session has expired. Sign in again.");
      } else {
        Caller caller{*user, state, state.model};
        // One held permission out of the list is enough. The property check comes last because it
        // overrides the rest: a user of another property gets 403 even when the list is empty.
        bool admitted = permissions.empty();
        for (const std::string& permission : permissions) admitted = admitted || caller.may(permission);
        if (user->property_id != state.model.property_id) admitted = false;
        // Lets handlers read body members without checking each type. Nothing is rolled back, so a
        // handler has to read what may throw before it changes the model.
        try {
          reply = admitted ? handler(caller, request)
                           : refuse(403, kPermissionDeniedCode, "You do not have permission to perform this action.");
        } catch (const nlohmann::json::exception&) {
          // A member of the wrong JSON type (adults as a text, say).
          reply = invalid("A member of the request body has the wrong type.");
        }
      }
    }
    send_json(response, reply.status, reply.body);
  };
}

std::optional<nlohmann::json> object_body(const httplib::Request& request) {
  // With exceptions turned off, text that isn't JSON gives a discarded value, which is not an
  // object. An empty body, broken JSON and a plain array therefore all end as nullopt.
  auto body = nlohmann::json::parse(request.body, nullptr, false);
  if (!body.is_object()) return std::nullopt;
  return body;
}

std::optional<std::string> text_member(const nlohmann::json& body, std::string_view key) {
  const auto found = body.find(key);
  if (found == body.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Only the ends are trimmed: " \tRoom 12\n" gives "Room 12", and text made up of blanks alone
// gives an empty string. The fixed list of blanks keeps the result independent of the locale.
std::string trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace korvane::testing
