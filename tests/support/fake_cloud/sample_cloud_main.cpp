// The local sample cloud: the fake cloud with its seeded hotel, for trying
// the app by hand (scripts/run points the app at it). Not a real cloud.
//   korvane-sample-cloud [--port N]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/fake_cloud/fake_cloud.h"

int main(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const long value = std::strtol(argv[++i], &end, 10);
      if (end == nullptr || *end != '\0' || value < 0 || value > 65535) {
        std::fprintf(stderr, "korvane-sample-cloud: --port needs a number from 0 to 65535\n");
        return 2;
      }
      port = static_cast<int>(value);
    } else {
      std::fprintf(stderr, "usage: korvane-sample-cloud [--port N]\n");
      return 2;
    }
  }

  // Wait for the stop signal on this thread; the server's threads never see it.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  korvane::testing::FakeCloud cloud;
  if (!cloud.start(port)) {
    std::fprintf(stderr, "korvane-sample-cloud: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("Local sample cloud (test data only) at %s\n", cloud.base_url().c_str());
  std::printf("Sample accounts:\n");
  for (const auto& user : korvane::testing::sample_hotel().users) {
    std::printf("  %-28s password %-20s %s %s\n", user.email.c_str(), user.password.c_str(),
                user.first_name.c_str(), user.last_name.c_str());
  }
  std::fflush(stdout);

  int received = 0;
  sigwait(&stop_signals, &received);
  cloud.stop();
  return 0;
}
