#include "app/worker_pool.h"

#include <algorithm>
#include <utility>

namespace korvane::app {

WorkerPool::WorkerPool(std::size_t threads, std::size_t max_threads, QuietHook on_quiet)
    : on_quiet_(std::move(on_quiet)), max_threads_(std::max<std::size_t>({threads, max_threads, 1})) {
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

bool WorkerPool::wait_for_task(std::unique_lock<std::mutex>& lock, std::stop_token stop) {
  const auto queued = [this] { return !queue_.empty(); };
  if (!on_quiet_.run) {
    ready_.wait(lock, stop, queued);
    return !queue_.empty();
  }
  while (!ready_.wait_for(lock, stop, on_quiet_.after, queued)) {
    if (stop.stop_requested()) return false;
    // Every worker idle, and the last task ended long enough ago.
    if (worked_since_quiet_ && idle_ == threads_.size() &&
        std::chrono::steady_clock::now() - last_task_end_ >= on_quiet_.after) {
      worked_since_quiet_ = false;
      lock.unlock();
      try {
        on_quiet_.run();
      } catch (...) {
        // Like a task's: nobody to hand it to.
      }
      lock.lock();
    }
  }
  return true;
}

void WorkerPool::work(std::stop_token stop) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      const bool got = wait_for_task(lock, stop);
      --idle_;
      // Stopping: the queue is finished first, so every queued call still answers.
      if (!got) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task is detached: there is nobody to hand the exception to.
    }
    if (on_quiet_.run) {
      std::lock_guard guard(mutex_);
      worked_since_quiet_ = true;
      last_task_end_ = std::chrono::steady_clock::now();
    }
  }
}

std::size_t default_worker_count() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores, 4, 8);
}

}  // namespace korvane::app
