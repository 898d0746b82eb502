/*
 * Runs the fake cloud's servers and gives tests a direct handle on the state behind them. Each
 * endpoint, plain or TLS, is an httplib server with the full route set and a listening thread of
 * its own, and all of them work on the one state_. The methods below change or read that state
 * under its mutex while requests are being served. Those that let waiting requests go change the
 * state first and then notify state_.changed, the condition variable on which the wait_for_
 * methods sleep too. The hotel seed and the model built from it are kept apart, so the model can
 * be rebuilt at any time.
 */
#include "support/fake_cloud/fake_cloud.h"

#include <httplib.h>

#include <atomic>
#include <memory>

#include "support/fake_cloud/route_table.h"

namespace korvane::testing {

namespace {

// Enough workers for many concurrent commands, each on its own connection.
constexpr std::size_t kServerThreads = 64;

}  // namespace

// The seed is stored before the model is built, because the model is made from state_.hotel and a
// reset builds it from there again.
FakeCloud::FakeCloud(HotelSeed seed) {
  state_.hotel = std::move(seed);
  state_.model = seed_model_for(state_.hotel);
}

// Destroying a std::thread that is still joinable ends the process, and the handlers refer to
// state_, so the threads have to be joined before the members go.
FakeCloud::~FakeCloud() { stop(); }

bool FakeCloud::start(int port) {
  // A second start() while serving returns false and leaves the running server and its port alone.
  if (plain_.server) return false;
  auto endpoint = open_endpoint(std::make_unique<httplib::Server>(), port);
  if (!endpoint) {
    // After a failed start, port() gives -1 rather than the port of an earlier run.
    plain_.port = -1;
    return false;
  }
  plain_ = std::move(*endpoint);
  return true;
}

std::optional<int> FakeCloud::serve_tls(const std::filesystem::path& certificate,
                                        const std::filesystem::path& private_key) {
  auto server = std::make_unique<httplib::SSLServer>(certificate.c_str(), private_key.c_str());
  // httplib marks the server invalid when the certificate or key cannot be loaded; checking here
  // returns before state_ is touched or a thread started.
  if (!server->is_valid()) return std::nullopt;
  auto endpoint = open_endpoint(std::move(server), 0);
  if (!endpoint) return std::nullopt;
  tls_.push_back(std::move(*endpoint));
  return tls_.back().port;
}

std::optional<FakeCloud::Endpoint> FakeCloud::open_endpoint(std::unique_ptr<httplib::Server> server, int port) {
  // httplib takes ownership of the pool it gets from this factory. Each endpoint has its own 64
  // workers, and a request kept waiting inside its handler occupies one of them.
  server->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  {
    // A cloud taken off the network and put back serves again.
    std::lock_guard guard(state_.mutex);
    state_.stopping = false;
  }
  RouteTable routes(*server, state_);
  add_control_routes(routes);
  add_pos_control_routes(routes);
  add_auth_routes(routes);
  add_health_routes(routes);
  add_front_desk_routes(routes);
  add_operations_routes(routes);
  // Production before the point of sale: both answer under pos/{outlet}/orders.
  add_production_routes(routes);
  add_pos_routes(routes);
  add_finance_routes(routes);
  add_messages_routes(routes);
  // Registered after all the other routes: httplib tries handlers in registration order, so a
  // broad pattern placed earlier would take their requests.
  routes.add_fallbacks();

  Endpoint endpoint;
  if (port == 0) {
    endpoint.port = server->bind_to_any_port("127.0.0.1");
  } else if (server->bind_to_port("127.0.0.1", port)) {
    endpoint.port = port;
  } else {
    endpoint.port = -1;
  }
  // Covers both ways of binding, since bind_to_any_port also reports failure with a negative
  // number. No thread exists yet, so returning needs no cleanup.
  if (endpoint.port <= 0) return std::nullopt;
  // Shared with the thread because it sets the flag when listening ends, usually long after this
  // function has returned. The raw server pointer it captures stays good when the unique_ptr is
  // moved into the endpoint, as the server itself does not move.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  endpoint.thread = std::thread([listening = server.get(), ended] {
    listening->listen_after_bind();
    *ended = true;
  });
  // stop() only reaches a server that is already listening.
  while (!server->is_running() && !*ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Listening ended before the server was seen running. The thread must be joined before the
  // endpoint is dropped.
  if (*ended) {
    endpoint.thread.join();
    return std::nullopt;
  }
  endpoint.server = std::move(server);
  return endpoint;
}

void FakeCloud::stop() {
  if (!plain_.server && tls_.empty()) return;
  {
    std::lock_guard guard(state_.mutex);
    // Set under the mutex so that a request about to wait cannot check the flag, miss the change
    // and then sleep through the notification. This comes before closing the servers, because the
    // joins below would otherwise wait for handlers that nobody wakes.
    state_.stopping = true;
  }
  state_.changed.notify_all();
  // The order matters: stop() makes listen_after_bind() return, the join waits for that, and only
  // then may the server be destroyed, as the thread uses it through a raw pointer.
  const auto close = [](Endpoint& endpoint) {
    if (endpoint.server) endpoint.server->stop();
    if (endpoint.thread.joinable()) endpoint.thread.join();
    endpoint.server.reset();
  };
  // plain_ loses its server but keeps its port number, so base_url() still gives the last address,
  // and passing port() to start() asks for the same one again.
  close(plain_);
  for (Endpoint& endpoint : tls_) close(endpoint);
  tls_.clear();
}

// Meaningful only after a successful start(): before that the port in the text is 0, and after a
// failed one -1.
std::string FakeCloud::base_url() const {
  return "http://127.0.0.1:" + std::to_string(plain_.port) + std::string(kApiPrefix);
}

// An unknown email changes nothing and is not reported. The callback should not call other methods
// of this class, since they take the same lock.
void FakeCloud::update_user(const std::string& email, const std::function<void(CloudUser&)>& change) {
  std::lock_guard guard(state_.mutex);
  for (CloudUser& user : state_.hotel.users) {
    if (user.email == email) change(user);
  }
}

void FakeCloud::add_user(CloudUser user) {
  std::lock_guard guard(state_.mutex);
  state_.hotel.users.push_back(std::move(user));
}

// Changes made here go to the model, not the seed, so reset_hotel() discards them.
void FakeCloud::with_hotel(const std::function<void(HotelModel&)>& use) {
  std::lock_guard guard(state_.mutex);
  use(state_.model);
}

// Builds from state_.hotel as it stands now: users added or changed since construction are kept,
// while changes to the model are lost.
void FakeCloud::reset_hotel() {
  std::lock_guard guard(state_.mutex);
  state_.model = seed_model_for(state_.hotel);
}

// Refresh tokens stay valid, and sessions added later are not affected.
void FakeCloud::expire_access_tokens() {
  std::lock_guard guard(state_.mutex);
  for (TokenSession& session : state_.sessions) session.access_valid = false;
}

// Access tokens are left as they are; call expire_access_tokens() as well to leave existing
// sessions with neither.
void FakeCloud::revoke_refresh_tokens() {
  std::lock_guard guard(state_.mutex);
  for (TokenSession& session : state_.sessions) session.refresh_valid = false;
}

// A second call for the same method and path replaces the first answer.
void FakeCloud::serve_json(std::string method, std::string path, int status, std::string body) {
  std::lock_guard guard(state_.mutex);
  state_.json_routes[{std::move(method), std::move(path)}] = CloudState::JsonRoute{status, std::move(body)};
}

// The path is stored as given, so it has to be the full one ("/api/v1/pos/BAR/orders"); only the
// HTTP control routes complete relative paths.
void FakeCloud::script(std::string method, std::string path, ScriptedAnswer answer, int times) {
  std::lock_guard guard(state_.mutex);
  state_.scripts.push_back(CloudState::Script{{std::move(method), std::move(path)}, std::move(answer), times});
}

void FakeCloud::fail_with_status(std::string method, std::string path, int status, std::string body, int times) {
  script(std::move(method), std::move(path), ScriptedAnswer{ScriptedAnswer::Kind::Reply, status, std::move(body)},
         times);
}

// Scripts a single 401 without touching any session, so the tokens the client holds are not
// invalidated by it.
void FakeCloud::answer_unauthorized_once(std::string method, std::string path) {
  fail_with_status(std::move(method), std::move(path), 401,
                   R"({"code":"AUTH_SESSION_EXPIRED","message":"Your session has expired. Sign in again."})");
}

void FakeCloud::hang(std::string method, std::string path, int times) {
  script(std::move(method), std::move(path), ScriptedAnswer{ScriptedAnswer::Kind::Hang}, times);
}

void FakeCloud::close_connection(std::string method, std::string path, int times) {
  script(std::move(method), std::move(path), ScriptedAnswer{ScriptedAnswer::Kind::Close}, times);
}

void FakeCloud::answer_late(std::string method, std::string path, std::chrono::milliseconds delay, int times) {
  ScriptedAnswer answer{ScriptedAnswer::Kind::Late};
  answer.delay = delay;
  script(std::move(method), std::move(path), std::move(answer), times);
}

void FakeCloud::apply_late(std::string method, std::string path, std::chrono::milliseconds delay, int times) {
  ScriptedAnswer answer{ScriptedAnswer::Kind::AppliedLate};
  answer.delay = delay;
  script(std::move(method), std::move(path), std::move(answer), times);
}

void FakeCloud::fail_after_applying(std::string method, std::string path, int status, std::string body, int times) {
  script(std::move(method), std::move(path), applied_then_failed(status, std::move(body)), times);
}

void FakeCloud::close_after_applying(std::string method, std::string path, int times) {
  script(std::move(method), std::move(path), ScriptedAnswer{ScriptedAnswer::Kind::AppliedClose}, times);
}

// Scripts still queued and holds stay in force, unlike clearing the faults over HTTP, which drops
// both.
void FakeCloud::release_hangs() {
  {
    std::lock_guard guard(state_.mutex);
    ++state_.hang_generation;
  }
  state_.changed.notify_all();
}

// The count is a running total, not the number since the last call: after two late answers,
// waiting for one more means asking for 3. A route with no late answer yet has no entry and counts
// as not reached, even for a count of 0.
bool FakeCloud::wait_for_late(const std::string& method, const std::string& path, std::size_t count,
                              std::chrono::milliseconds limit) {
  std::unique_lock lock(state_.mutex);
  return state_.changed.wait_for(lock, limit, [&] {
    const auto found = state_.late_done.find({method, path});
    return found != state_.late_done.end() && found->second >= count;
  });
}

void FakeCloud::hold(std::string method, std::string path) {
  std::lock_guard guard(state_.mutex);
  state_.add_hold({std::move(method), std::move(path)});
}

// The hold is marked, not erased, and wait_for_held() skips marked ones.
void FakeCloud::release(const std::string& method, const std::string& path) {
  {
    std::lock_guard guard(state_.mutex);
    for (auto& hold : state_.holds) {
      if (hold.route == CloudState::RouteKey{method, path}) hold.released = true;
    }
  }
  state_.changed.notify_all();
}

// Looks at the first hold of the route that is not yet released. With a count of 2 and one request
// waiting it sleeps on until a second arrives or the limit passes; without an open hold it can
// only time out.
bool FakeCloud::wait_for_held(const std::string& method, const std::string& path, std::size_t count,
                              std::chrono::milliseconds limit) {
  std::unique_lock lock(state_.mutex);
  return state_.changed.wait_for(lock, limit, [&] {
    for (const auto& hold : state_.holds) {
      if (hold.route == CloudState::RouteKey{method, path} && !hold.released) return hold.waiting >= count;
    }
    return false;
  });
}

// Returns a copy, so the caller can go through it without the lock while new requests are logged.
std::vector<RecordedRequest> FakeCloud::requests() const {
  std::lock_guard guard(state_.mutex);
  return state_.log;
}

std::vector<RecordedRequest> FakeCloud::requests_to(std::string_view method, std::string_view path) const {
  std::lock_guard guard(state_.mutex);
  std::vector<RecordedRequest> found;
  for (const RecordedRequest& request : state_.log) {
    if (request.method == method && request.path == path) found.push_back(request);
  }
  return found;
}

std::size_t FakeCloud::count(std::string_view method, std::string_view path) const {
  return requests_to(method, path).size();
}

// Empties only the log; the totals behind wait_for_late() go on counting.
void FakeCloud::clear_log() {
  std::lock_guard guard(state_.mutex);
  state_.log.clear();
}

}  // namespace korvane::testing
