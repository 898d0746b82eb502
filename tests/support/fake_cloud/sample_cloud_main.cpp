// The local sample cloud: the fake cloud with its seeded hotel, for trying
// the app by hand (scripts/run points the app at it) and for the end-to-end
// tests. Not a real cloud.
//   korvane-sample-cloud [--port N] [--large]
//
// --large grows the hotel to 2,500 reservations and stays and 300 menu items
// per outlet, for the reply benchmarks (a reset goes back to the small hotel).
//
// Faults per route are set over HTTP on its control routes (see
// control_routes.cpp). Signals: SIGINT or SIGTERM end it. SIGUSR1 takes it off the network (the
// listening socket closes, so connections are refused, as with a cloud that
// is down) and SIGUSR2 puts it back on the same port; it prints "offline" or
// "online" once the change is done. Its memory (signed-in sessions, applied
// orders) lives on in between, as a real cloud's database would, so the app's
// session still works when it comes back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/fake_cloud/bench_hotel.h"
#include "support/fake_cloud/fake_cloud.h"

namespace {

// The server binds with SO_REUSEPORT, which would let a second sample cloud
// share a busy port and split the requests with the first. So a port counts as
// busy when something accepts a connection on it. A trial bind would not do:
// the TIME_WAIT connections an earlier sample cloud (or this one, before going
// offline) closed were accepted by a SO_REUSEPORT listener, and they block a
// SO_REUSEADDR bind for a minute although nobody listens.
bool port_is_free(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  if (probe < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool answered = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return !answered;
}

bool start_on(korvane::testing::FakeCloud& cloud, int port) {
  if (port != 0 && !port_is_free(port)) {
    std::fprintf(stderr, "korvane-sample-cloud: 127.0.0.1:%d is already in use\n", port);
    return false;
  }
  if (!cloud.start(port)) {
    std::fprintf(stderr, "korvane-sample-cloud: cannot listen on 127.0.0.1:%d\n", port);
    return false;
  }
  return true;
}

void announce(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  bool large = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (end == nullptr || *end != '\0' || value < 0 || value > 65535) {
        std::fprintf(stderr, "korvane-sample-cloud: --port needs a number from 0 to 65535\n");
        return 2;
      }
      port = static_cast<int>(value);
    } else if (std::strcmp(argv[i], "--large") == 0) {
      large = true;
    } else {
      std::fprintf(stderr, "usage: korvane-sample-cloud [--port N] [--large]\n");
      return 2;
    }
  }

  // Wait for signals on this thread; the server's threads never see them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  sigaddset(&signals, SIGUSR2);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  korvane::testing::FakeCloud cloud;
  if (large) cloud.with_hotel([](korvane::testing::HotelModel& hotel) { korvane::testing::grow_hotel(hotel, 2500, 300); });
  if (!start_on(cloud, port)) return 1;
  port = cloud.port();  // a free port chosen at start stays this cloud's port
  std::printf("Local sample cloud (test data only) at %s\n", cloud.base_url().c_str());
  std::printf("Sample accounts:\n");
  for (const auto& user : korvane::testing::sample_hotel().users) {
    const auto& first_role = user.roles.empty() ? nlohmann::json("") : user.roles.front();
    const std::string role = first_role.is_object() ? first_role.value("key", "") : first_role.get<std::string>();
    std::printf("  %-30s password %-22s %-18s %s %s\n", user.email.c_str(), user.password.c_str(), role.c_str(),
                user.first_name.c_str(), user.last_name.c_str());
  }
  std::printf("Faults: POST http://127.0.0.1:%d/__control/faults (see control_routes.cpp)\n", port);
  announce("online");

  bool online = true;
  for (;;) {
    int received = 0;
    if (sigwait(&signals, &received) != 0) continue;
    if (received == SIGINT || received == SIGTERM) break;
    if (received == SIGUSR1 && online) {
      cloud.stop();
      online = false;
    } else if (received == SIGUSR2 && !online) {
      if (!start_on(cloud, port)) return 1;
      online = true;
    }
    announce(online ? "online" : "offline");
  }
  cloud.stop();
  return 0;
}
