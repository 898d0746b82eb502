// A stand-in for the executable, for the point-of-sale kill tests: it opens
// a store the way start-up does (the real Secret Service holds the key) and
// submits one bar order through the executable's own command table. The
// tests kill it while the order is on its way and look at what it left.
//
//   korvane-test-pos-driver STORE API_BASE_URL ORDER_JSON
//       prints the command's reply; exit status 0 when it answered a
//       PosOrderResult, 1 otherwise, 2 for a wrong command line.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/app_state.h"
#include "app/desktop_commands.h"
#include "app/dispatcher.h"
#include "app/worker_pool.h"
#include "cloud/workstation_cloud.h"
#include "database/open_database.h"
#include "platform/linux/secret_service_vault.h"

namespace {

[[noreturn]] void finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Worker threads may still be parked; nothing needs tearing down.
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s STORE API_BASE_URL ORDER_JSON\n", argc > 0 ? argv[0] : "driver");
    return 2;
  }
  korvane::commands::AppState state;
  state.vault = std::make_unique<korvane::platform::SecretServiceVault>();
  auto opened = korvane::database::open_database(argv[1], *state.vault);
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.error().c_str());
    finish(1);
  }
  state.database = std::move(*opened);
  // The test's fake cloud is this workstation's cloud.
  if (!korvane::cloud::add_workstation_cloud_for_testing(argv[2])) {
    std::fprintf(stderr, "unusable address\n");
    finish(1);
  }

  const korvane::commands::CommandTable table = korvane::app::desktop_command_table();
  korvane::app::WorkerPool workers(1);
  const korvane::app::Dispatcher dispatcher{table, workers, state};
  const nlohmann::json args = {
      {"apiBaseUrl", argv[2]}, {"outlet", "BAR"}, {"order", nlohmann::json::parse(argv[3], nullptr, false)}};

  std::mutex mutex;
  std::condition_variable answered;
  std::optional<korvane::shell::CommandReply> reply;
  korvane::app::serve_command(dispatcher, "submit_pos_order", args.dump(), [&](korvane::shell::CommandReply got) {
    std::lock_guard guard(mutex);
    reply = std::move(got);
    answered.notify_all();
  });
  std::unique_lock lock(mutex);
  answered.wait(lock, [&] { return reply.has_value(); });
  std::printf("%s\n", reply->json.c_str());
  finish(reply->ok ? 0 : 1);
}
