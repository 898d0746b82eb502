// A small stand-in for the executable, for the crash tests: it opens a store
// the way start-up does (the real Secret Service holds the key, so it
// survives from one process to the next) and, when asked, runs one outbox
// replay through the executable's own command table. The tests kill it at
// random points and look at what it left behind.
//
//   korvane-test-sync-driver open STORE
//       open the store (schema migrations included); prints "version N"
//   korvane-test-sync-driver sync STORE API_BASE_URL
//       open the store, then sync_desktop_outbox; prints "synced N left" with
//       the number of outbox rows the command answered
//
// Exit status 0 on success; 1 with the failure on standard error; 2 for a
// wrong command line.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "commands/app_state.h"
#include "app/dispatcher.h"
#include "app/desktop_commands.h"
#include "app/worker_pool.h"
#include "cloud/workstation_cloud.h"
#include "database/open_database.h"
#include "platform/linux/secret_service_vault.h"

namespace {

using korvane::commands::AppState;

[[noreturn]] void finish(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  // Worker threads may still be parked; nothing needs tearing down.
  std::_Exit(status);
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  finish(1);
}

void open_store(AppState& state, const char* path) {
  state.vault = std::make_unique<korvane::platform::SecretServiceVault>();
  auto opened = korvane::database::open_database(path, *state.vault);
  if (!opened) fail(opened.error());
  state.database = std::move(*opened);
}

// One sync_desktop_outbox call through the dispatcher, as the page makes it.
korvane::shell::CommandReply run_sync(AppState& state, std::string_view api_base_url) {
  const korvane::commands::CommandTable table = korvane::app::desktop_command_table();
  korvane::app::WorkerPool workers(1);
  const korvane::app::Dispatcher dispatcher{table, workers, state};

  std::mutex mutex;
  std::condition_variable answered;
  std::optional<korvane::shell::CommandReply> reply;
  korvane::app::serve_command(dispatcher, "sync_desktop_outbox",
                              nlohmann::json{{"apiBaseUrl", api_base_url}}.dump(),
                              [&](korvane::shell::CommandReply got) {
                                std::lock_guard guard(mutex);
                                reply = std::move(got);
                                answered.notify_all();
                              });
  std::unique_lock lock(mutex);
  answered.wait(lock, [&] { return reply.has_value(); });
  return *reply;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "open" && argc == 3) {
    AppState state;
    open_store(state, argv[2]);
    auto version = korvane::database::read_schema_version(state.database->connection.get());
    if (!version) fail(version.error());
    std::printf("version %lld\n", static_cast<long long>(*version));
    finish(0);
  }
  if (mode == "sync" && argc == 4) {
    AppState state;
    open_store(state, argv[2]);
    // The test's fake cloud is this workstation's cloud.
    if (!korvane::cloud::add_workstation_cloud_for_testing(argv[3])) fail("unusable address");
    const korvane::shell::CommandReply reply = run_sync(state, argv[3]);
    if (!reply.ok) fail(reply.json);
    const auto left = nlohmann::json::parse(reply.json, nullptr, false);
    if (!left.is_array()) fail("unexpected answer: " + reply.json);
    std::printf("synced %zu left\n", left.size());
    finish(0);
  }
  std::fprintf(stderr, "usage: %s open STORE | sync STORE API_BASE_URL\n", argc > 0 ? argv[0] : "driver");
  return 2;
}
