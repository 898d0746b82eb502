#pragma once
// The fake hotel cloud: a real HTTP server on 127.0.0.1, on a free port
// chosen at start, speaking the cloud's contract (session cookies, {code,
// message} error bodies) for a seeded hotel. One in-memory hotel model
// (hotel_model.h) sits behind every data route, so what one route writes the
// others read. Tests script failures per route (here, or over HTTP through
// the control routes of control_routes.cpp), hold requests, and read the log
// of what reached the cloud.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/fake_cloud/cloud_state.h"
#include "support/fake_cloud/sample_hotel.h"

namespace httplib {
class Server;
}

namespace korvane::testing {

class FakeCloud {
 public:
  explicit FakeCloud(HotelSeed seed = sample_hotel());
  FakeCloud(const FakeCloud&) = delete;
  FakeCloud& operator=(const FakeCloud&) = delete;
  ~FakeCloud();

  // Starts serving on 127.0.0.1:`port` (0: a free port). False when the port
  // cannot be bound.
  [[nodiscard]] bool start(int port = 0);
  // Also serves the same cloud over HTTPS, as a hotel's cloud is reached, on
  // another free port of 127.0.0.1 with the certificate (chain) and private
  // key of these PEM files. Routes, scripts, holds and the request log are
  // shared with every other endpoint; a client that refuses the certificate
  // ends the handshake before any request, so nothing reaches the log. The
  // port, or nullopt when the files cannot be used or no port can be bound.
  [[nodiscard]] std::optional<int> serve_tls(const std::filesystem::path& certificate,
                                             const std::filesystem::path& private_key);
  // Stops serving on every endpoint (start() brings back only the plain
  // one); held and hanging requests are let go first. Idempotent.
  void stop();

  [[nodiscard]] int port() const { return plain_.port; }
  // "http://127.0.0.1:<port>/api/v1", the address the app takes as apiBaseUrl.
  [[nodiscard]] std::string base_url() const;

  // --- the hotel --------------------------------------------------------------
  // Changes a seeded user (the lock is held while `change` runs).
  void update_user(const std::string& email, const std::function<void(CloudUser&)>& change);
  void add_user(CloudUser user);
  // Reads or changes the hotel's records under the cloud's lock, e.g. to put
  // a room out of order or read an order's status after a replay.
  void with_hotel(const std::function<void(HotelModel&)>& use);
  // The hotel back to its seed, dated from today (sessions stay).
  void reset_hotel();

  // Every access token issued so far stops working (as when they expire):
  // the next data request gets 401 and must refresh.
  void expire_access_tokens();
  // Every refresh token stops working: a refresh gets 401.
  void revoke_refresh_tokens();

  // A JSON route for data requests: answers `status` and `body` to a request
  // with a valid access cookie, 401 {code, message} to any other. `path` is
  // the full path ("/api/v1/..."). It stands in for the hotel model's own
  // route of that method and path, if there is one.
  void serve_json(std::string method, std::string path, int status, std::string body);

  // --- scripting ----------------------------------------------------------------
  // The next `times` requests to the route (-1: all of them) get `answer`
  // instead of their normal reply. Scripts of one route apply in order.
  void script(std::string method, std::string path, ScriptedAnswer answer, int times = 1);
  void fail_with_status(std::string method, std::string path, int status, std::string body = {}, int times = 1);
  void answer_unauthorized_once(std::string method, std::string path);
  void hang(std::string method, std::string path, int times = 1);
  void close_connection(std::string method, std::string path, int times = 1);
  // The route does its work, then its answer waits `delay` (0: until
  // release_hangs): the change is made though the client has given up.
  void answer_late(std::string method, std::string path, std::chrono::milliseconds delay, int times = 1);
  // The request is taken, then waits `delay` (0: until release_hangs) before
  // the route does its work and answers: applied after the client gave up.
  void apply_late(std::string method, std::string path, std::chrono::milliseconds delay, int times = 1);
  // The route does its work (the order is created), then the client gets
  // `status` with `body` (default: a gateway's HTML page) or, for
  // close_after_applying, a dropped connection: the cloud holds the change
  // although the answer says nothing of it.
  void fail_after_applying(std::string method, std::string path, int status, std::string body = {}, int times = 1);
  void close_after_applying(std::string method, std::string path, int times = 1);
  // Lets every hanging request go (it answers 503) and every late answer out.
  void release_hangs();
  // Waits until the route has done the work of `count` late answers so far
  // (whether or not they have been let out); false after `limit`.
  [[nodiscard]] bool wait_for_late(const std::string& method, const std::string& path, std::size_t count,
                                   std::chrono::milliseconds limit);

  // Requests to the route wait at the cloud until released.
  void hold(std::string method, std::string path);
  void release(const std::string& method, const std::string& path);
  // Waits until `count` requests are held on the route; false after `limit`.
  [[nodiscard]] bool wait_for_held(const std::string& method, const std::string& path, std::size_t count,
                                   std::chrono::milliseconds limit);

  // --- the request log ------------------------------------------------------------
  [[nodiscard]] std::vector<RecordedRequest> requests() const;
  [[nodiscard]] std::vector<RecordedRequest> requests_to(std::string_view method, std::string_view path) const;
  [[nodiscard]] std::size_t count(std::string_view method, std::string_view path) const;
  void clear_log();

 private:
  struct Endpoint {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
  };
  // Adds every route to `server`, binds it to 127.0.0.1:`port` (0: a free
  // port) and serves on a thread of its own.
  std::optional<Endpoint> open_endpoint(std::unique_ptr<httplib::Server> server, int port);

  CloudState state_;
  Endpoint plain_;
  std::vector<Endpoint> tls_;
};

}  // namespace korvane::testing
