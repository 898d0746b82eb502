#include "app/worker_pool.h"

#include <algorithm>

namespace korvane::app {

WorkerPool::WorkerPool(std::size_t threads, std::size_t max_threads)
    : max_threads_(std::max<std::size_t>({threads, max_threads, 1})) {
  std::lock_guard guard(mutex_);
  threads_.reserve(std::max<std::size_t>(threads, 1));
  for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) start_worker();
}

WorkerPool::~WorkerPool() {
  // No task is submitted any more, so the list no longer grows.
  for (auto& thread : threads_) thread.request_stop();
  threads_.clear();  // joins
}

std::size_t WorkerPool::thread_count() {
  std::lock_guard guard(mutex_);
  return threads_.size();
}

void WorkerPool::start_worker() { threads_.emplace_back([this](std::stop_token stop) { work(stop); }); }

void WorkerPool::submit(Task task) {
  {
    std::lock_guard guard(mutex_);
    queue_.push_back(std::move(task));
    // More queued tasks than idle workers to take them: the busy ones may be
    // blocked for seconds, so the new task gets a worker of its own.
    if (queue_.size() > idle_ && threads_.size() < max_threads_) start_worker();
  }
  ready_.notify_one();
}

void WorkerPool::work(std::stop_token stop) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      ready_.wait(lock, stop, [this] { return !queue_.empty(); });
      --idle_;
      // Stopping: finish the queue first, so every queued call still answers.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task is detached: there is nobody to hand the exception to.
    }
  }
}

std::size_t default_worker_count() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 4, 8);
}

}  // namespace korvane::app
