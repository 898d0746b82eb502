// A request carrying a body or credentials follows redirects only within its
// own origin: a 307 or 308 answer to sign-in must not re-post the password to
// another port of the same host or to another host.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "auth/login_desktop.h"
#include "database/open_database.h"
#include "support/api_base.h"
#include "support/child_process.h"
#include "support/loopback_only.h"
#include "support/memory_vault.h"

namespace korvane::auth {
namespace {

constexpr const char* kEmail = "manager@harbourview.test";
constexpr const char* kPassword = "harbour-manager-2024";

// A loopback server that records every request and answers each path with
// the status and Location it was given (404 otherwise).
class RecordingServer {
 public:
  struct Seen {
    std::string path;
    std::string body;
  };

  RecordingServer() {
    // One handler serves GET and POST on the server's own threads, so the record and the route
    // lookup share one lock. The request is recorded before any route is looked up, so a path
    // without a route still shows up in seen().
    const auto answer = [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard guard(mutex_);
      seen_.push_back({request.path, request.body});
      for (const auto& [path, status, location] : routes_) {
        if (path == request.path) {
          response.status = status;
          if (!location.empty()) response.set_header("Location", location);
          return;
        }
      }
      response.status = 404;
    };
    server_.Get(".*", answer);
    server_.Post(".*", answer);
    // Binding comes before the thread starts, so port_ is final by the time origin() can be asked.
    // Each server takes whatever port is free, which gives two servers in one test different
    // ports.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  // stop() has to come first, because listen_after_bind() returns only once the server is stopped
  // and join() would otherwise wait forever. Joining here also ends the thread before the members
  // its handler uses are destroyed.
  ~RecordingServer() {
    server_.stop();
    thread_.join();
  }

  void route(std::string path, int status, std::string location = {}) {
    std::lock_guard guard(mutex_);
    routes_.emplace_back(std::move(path), status, std::move(location));
  }
  // Hands out a copy made under the lock, so a test can go through it while the server may still
  // be appending.
  std::vector<Seen> seen() {
    std::lock_guard guard(mutex_);
    return seen_;
  }
  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string origin(std::string_view host = "127.0.0.1") const {
    return "http://" + std::string(host) + ":" + std::to_string(port_);
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::tuple<std::string, int, std::string>> routes_;
  std::vector<Seen> seen_;
};

class SignInRedirect : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    testing::clear_proxy_environment();
    auto opened = database::open_database(folder_.path() / "vardeliqo-desktop.sqlite3", vault_);
    ASSERT_TRUE(opened) << opened.error();
    db_ = std::move(*opened);
    // Only cloud_ is announced as the workstation's cloud. The client can learn of elsewhere_
    // solely from a Location header.
    testing::serve_as_workstation_cloud(cloud_.origin() + "/api/v1");
  }
  void TearDown() override { cloud::reset_workstation_clouds_for_testing(); }

  std::expected<DesktopSession, DesktopAuthError> sign_in() {
    return login_desktop(*db_, vault_, cloud_.origin() + "/api/v1", kEmail, kPassword, true);
  }

  testing::TempFolder folder_;
  testing::MemoryVault vault_;
  std::unique_ptr<database::Database> db_;
  RecordingServer cloud_;
  RecordingServer elsewhere_;
};

// An empty elsewhere_ shows that no request at all crossed over, not merely none with the
// password. The single request at cloud_ shows that the refused redirect was not answered by a
// second try.
TEST_P(SignInRedirect, ToAnotherPortOfTheSameHostThePasswordNeverTravels) {
  cloud_.route("/api/v1/auth/login", GetParam(), elsewhere_.origin() + "/api/v1/auth/login");
  const auto signed_in = sign_in();
  ASSERT_FALSE(signed_in);
  EXPECT_EQ(signed_in.error().code, "DESKTOP_CLOUD_UNREACHABLE");
  EXPECT_TRUE(elsewhere_.seen().empty());
  EXPECT_EQ(cloud_.seen().size(), 1u);
}

TEST_P(SignInRedirect, ToAnotherHostThePasswordNeverTravels) {
  // "localhost" names this machine too, but it is another origin.
  cloud_.route("/api/v1/auth/login", GetParam(), elsewhere_.origin("localhost") + "/api/v1/auth/login");
  ASSERT_FALSE(sign_in());
  EXPECT_TRUE(elsewhere_.seen().empty());
  cloud_.route("/api/v1/auth/login", GetParam(), "https://cloud.example.invalid/api/v1/auth/login");
  EXPECT_EQ(sign_in().error().code, "DESKTOP_CLOUD_UNREACHABLE");
}

// The 401 on the second path ends the exchange, so sign_in() fails although the redirect was
// followed. seen[0] is the original post and seen[1] the repeated one; looking for the password as
// well rules out two bodies that are equal only because both are empty.
TEST_P(SignInRedirect, WithinTheOriginTheSignInIsRepeatedAsItWas) {
  cloud_.route("/api/v1/auth/login", GetParam(), "/api/v2/auth/login");
  cloud_.route("/api/v2/auth/login", 401);
  ASSERT_FALSE(sign_in());
  const auto seen = cloud_.seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].path, "/api/v2/auth/login");
  EXPECT_EQ(seen[1].body, seen[0].body);
  EXPECT_NE(seen[1].body.find(kPassword), std::string::npos);
}

// 307 and 308 oblige a client to repeat the method and body unchanged, so these are the answers
// that would carry the password along.
INSTANTIATE_TEST_SUITE_P(TemporaryAndPermanent, SignInRedirect, ::testing::Values(307, 308));

}  // namespace
}  // namespace korvane::auth
