#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace korvane::app {

// The runtime of the asynchronous commands: a fixed set of worker threads
// taking detached tasks from one queue, first come first served. Nothing
// waits for a task; a task ends by itself.
class WorkerPool {
 public:
  using Task = std::move_only_function<void()>;

  explicit WorkerPool(std::size_t threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Runs what is still queued, then joins. The executable never gets here:
  // it ends with _Exit while tasks may still run.
  ~WorkerPool();

  // Queues `task`; it runs on some worker thread. An exception escaping the
  // task is swallowed there (tasks catch their own at the command edge).
  void submit(Task task);

  [[nodiscard]] std::size_t thread_count() const { return threads_.size(); }

 private:
  void work(std::stop_token stop);

  std::mutex mutex_;
  std::condition_variable_any ready_;
  std::deque<Task> queue_;
  // Last, so the threads are stopped and joined before the queue goes.
  std::vector<std::jthread> threads_;
};

// The pool size of the executable: a handful of threads, enough for the
// front end's overlapping cloud calls.
[[nodiscard]] std::size_t default_worker_count();

}  // namespace korvane::app
