#include "app/startup.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "commands/app_state.h"
#include "app/close_commands.h"
#include "app/dispatcher.h"
#include "app/desktop_commands.h"
#include "app/setup_app.h"
#include "app/worker_pool.h"
#include "platform/process_heap.h"
#include "shell/shell_config.h"

namespace korvane::app {

namespace {

constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;
// How long the commands must have been still before the heap memory they
// freed goes back to the system.
constexpr std::chrono::seconds kQuietBeforeHeapRelease{10};

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

struct ContextJob {
  std::optional<shell::ShellContext> context;
};

void* context_thread_main(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->context = shell::generate_context(shell::EMBEDDED_ASSETS);
  } catch (...) {
    fatal("the generated context failed during its creation");
  }
  return nullptr;
}

// The shell's context is assembled on a thread of its own with a large stack;
// the main thread waits for it and does nothing else meanwhile.
shell::ShellContext build_context_on_thread() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int rc = pthread_attr_setstacksize(&attributes, kContextThreadStack);
  ContextJob job;
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, &attributes, &context_thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc));
  pthread_setname_np(thread, "gen-context");
  pthread_join(thread, nullptr);
  if (!job.context) fatal("the generated context failed during its creation");
  return std::move(*job.context);
}

}  // namespace

void run(const PlatformServices& platform) {
  korvane::platform::hold_freed_heap_between_bursts();
  // Managed state lives until the process ends; of it only the store is
  // closed, by the close hook once the window has gone.
  static commands::AppState state;
  state.vault = platform.make_vault();
  if (platform.make_spooler) state.spooler = platform.make_spooler();

  // The command table and the runtime of the asynchronous commands live as
  // long as the process; the workers are never joined (the shell ends the
  // process with _Exit once the close hook has let them finish).
  static const commands::CommandTable commands = desktop_command_table();
  static WorkerPool workers(default_worker_count(), WorkerPool::kMaxWorkerThreads,
                            {kQuietBeforeHeapRelease, &korvane::platform::release_idle_heap});
  static const Dispatcher dispatcher{commands, workers, state};

  shell::ShellHandlers handlers;
  handlers.setup = [] { return setup_app(state); };
  handlers.invoke = [](std::string command, std::string args_json, shell::ReplySink reply) {
    serve_command(dispatcher, std::move(command), std::move(args_json), std::move(reply));
  };
  handlers.close = [] { (void)close_commands(dispatcher, std::chrono::steady_clock::now() + kCloseGrace); };

  static const shell::ShellContext context = build_context_on_thread();

  auto built = platform.build_shell(context, std::move(handlers));
  if (!built) fatal("desktop runtime failed: " + built.error());
  (*built)->run();
  std::_Exit(0);  // unreachable: the shell ends the process
}

}  // namespace korvane::app
