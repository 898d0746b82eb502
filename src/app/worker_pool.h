#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane::app {

// Runs on a pool's worker once the pool has had no task for `after`
// following a spell of work: once per quiet spell, never while a task runs.
struct QuietHook {
  std::chrono::milliseconds after{0};
  std::function<void()> run;
};

// The runtime of the asynchronous commands: worker threads taking detached
// tasks from one queue, first come first served. Nothing waits for a task; a
// task ends by itself.
//
// The pool never runs dry: a task queued while every worker is busy (waiting
// on a slow or hung cloud, on the refresh lock or on a sync run) gets a new
// worker, up to `max_threads`, so a command that needs no network does not
// wait behind those that do. Workers, once started, stay until the pool goes.
class WorkerPool {
 public:
  using Task = std::move_only_function<void()>;

  // At least one worker; `threads` start at once.
  explicit WorkerPool(std::size_t threads, std::size_t max_threads = kMaxWorkerThreads, QuietHook on_quiet = {});
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Runs what is still queued, then joins. The executable never gets here:
  // it ends with _Exit while tasks may still run.
  ~WorkerPool();

  // Queues `task`; it runs on some worker thread. An exception escaping the
  // task is swallowed there (tasks catch their own at the command edge).
  void submit(Task task);

  [[nodiscard]] std::size_t thread_count();

  // Beyond this many busy workers a task waits in the queue: each one is
  // a blocked request that ends by its own time-out.
  static constexpr std::size_t kMaxWorkerThreads = 64;

 private:
  void work(std::stop_token stop);
  void start_worker();  // with mutex_ held
  // Waits for a task, with mutex_ held through `lock`; runs the quiet hook
  // when its time comes. False when the pool is stopping and nothing is queued.
  bool wait_for_task(std::unique_lock<std::mutex>& lock, std::stop_token stop);

  const QuietHook on_quiet_;
  std::mutex mutex_;
  std::size_t max_threads_;
  std::size_t idle_ = 0;  // workers waiting for a task
  std::condition_variable_any ready_;
  std::deque<Task> queue_;
  bool worked_since_quiet_ = false;
  std::chrono::steady_clock::time_point last_task_end_{};
  // Last, so the threads are stopped and joined before the queue goes.
  std::vector<std::jthread> threads_;
};

// The pool size the executable starts with: a handful of threads, enough for
// the front end's usual overlapping cloud calls.
[[nodiscard]] std::size_t default_worker_count();

}  // namespace korvane::app
