#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "commands/command_table.h"

namespace korvane::app {

// Runs on a pool's worker once the pool has had no task for `after`
// following a spell of work: once per quiet spell, never while a task runs.
struct QuietHook {
  std::chrono::milliseconds after{0};
  std::function<void()> run;
};

// The runtime of the asynchronous commands: worker threads taking detached
// tasks from their queues, first come first served. Nothing waits for a
// task; a task ends by itself.
//
// The pool never runs dry: a task queued while every worker is busy (waiting
// on a slow or hung cloud, on the refresh lock or on a sync run) gets a new
// worker, up to `max_threads`, so a command that needs no network does not
// wait behind those that do. Workers, once started, stay until the pool goes.
// Printing tasks wait in a queue of their own and run a few at a time: a
// print server that never answers can hold those few workers, never the rest.
class WorkerPool {
 public:
  using Task = std::move_only_function<void()>;
  using WorkerBody = std::function<void(std::stop_token)>;
  // Starts one thread running the body; throws std::system_error when the
  // system gives no thread. Tests pass one that fails.
  using ThreadStarter = std::function<std::jthread(WorkerBody)>;

  // At least one worker; `threads` start at once.
  explicit WorkerPool(std::size_t threads, std::size_t max_threads = kMaxWorkerThreads, QuietHook on_quiet = {},
                      ThreadStarter start_thread = {});
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Runs what is still queued, then joins. The executable never gets here:
  // it ends with _Exit while tasks may still run.
  ~WorkerPool();

  // Queues `task` in `queue`; it runs on some worker thread, exactly once.
  // An exception escaping the task is swallowed there (tasks catch their own
  // at the command edge). When no new worker can be started the task stays
  // queued for a busy one. False once the pool is closing: the task is
  // dropped without running.
  bool submit(Task task, commands::TaskQueue queue = commands::TaskQueue::Shared);

  // Takes no task any more and waits until every queued and running task has
  // ended, or until `deadline`; true when all ended. Queued printing tasks
  // stop waiting for their turn.
  bool close(std::chrono::steady_clock::time_point deadline);

  // Whether close() has been called; from any thread.
  [[nodiscard]] bool closing() const { return closing_.load(); }

  [[nodiscard]] std::size_t thread_count();

  // Beyond this many busy workers a task waits in the queue: each one is
  // a blocked request that ends by its own time-out.
  static constexpr std::size_t kMaxWorkerThreads = 64;
  // Printing tasks running at once: a receipt printer or two per workstation.
  static constexpr std::size_t kPrintingTasksAtOnce = 2;

 private:
  void work(std::stop_token stop);
  void start_worker();  // with mutex_ held; throws when no thread can be had
  // Tasks a free worker could take now, with mutex_ held.
  [[nodiscard]] std::size_t runnable() const;
  // Waits for a task, with mutex_ held through `lock`; runs the quiet hook
  // when its time comes. False when the pool is stopping and nothing is
  // runnable.
  bool wait_for_task(std::unique_lock<std::mutex>& lock, std::stop_token stop);

  const QuietHook on_quiet_;
  const ThreadStarter start_thread_;
  std::mutex mutex_;
  std::size_t max_threads_;
  std::size_t idle_ = 0;              // workers waiting for a task
  std::size_t running_ = 0;           // tasks being run
  std::size_t printing_running_ = 0;  // of which printing tasks
  std::condition_variable_any ready_;
  std::condition_variable drained_;  // running_ and both queues reached zero
  std::deque<Task> queue_;
  std::deque<Task> printing_queue_;
  std::atomic<bool> closing_{false};
  bool worked_since_quiet_ = false;
  std::chrono::steady_clock::time_point last_task_end_{};
  // Last, so the threads are stopped and joined before the queues go.
  std::vector<std::jthread> threads_;
};

// The pool size the executable starts with: a handful of threads, enough for
// the front end's usual overlapping cloud calls.
[[nodiscard]] std::size_t default_worker_count();

}  // namespace korvane::app
