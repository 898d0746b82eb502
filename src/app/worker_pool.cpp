#include "app/worker_pool.h"

#include <algorithm>
#include <utility>

namespace korvane::app {

namespace {

std::jthread start_plain_thread(WorkerPool::WorkerBody body) { return std::jthread(std::move(body)); }

}  // namespace

WorkerPool::WorkerPool(std::size_t threads, std::size_t max_threads, QuietHook on_quiet, ThreadStarter start_thread)
    : on_quiet_(std::move(on_quiet)),
      start_thread_(start_thread ? std::move(start_thread) : ThreadStarter(&start_plain_thread)),
      max_threads_(std::max<std::size_t>({threads, max_threads, 1})) {
  std::lock_guard guard(mutex_);
  // Room for every worker there may ever be: adding one to the list can then
  // never fail after its thread has started.
  threads_.reserve(max_threads_);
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

void WorkerPool::start_worker() {
  threads_.push_back(start_thread_([this](std::stop_token stop) { work(stop); }));
}

std::size_t WorkerPool::runnable() const {
  std::size_t printing = printing_queue_.size();
  // Closing: what still waits only answers that the app is closing.
  if (!closing_.load()) {
    printing = std::min(printing, kPrintingTasksAtOnce - std::min(printing_running_, kPrintingTasksAtOnce));
  }
  return queue_.size() + printing;
}

bool WorkerPool::submit(Task task, commands::TaskQueue queue) {
  {
    std::lock_guard guard(mutex_);
    if (closing_.load()) return false;
    (queue == commands::TaskQueue::Printing ? printing_queue_ : queue_).push_back(std::move(task));
    // More runnable tasks than idle workers to take them: the busy ones may
    // be blocked for seconds, so the new task gets a worker of its own.
    if (runnable() > idle_ && threads_.size() < max_threads_) {
      try {
        start_worker();
      } catch (...) {
        // No thread to be had: the task stays queued and runs on a worker
        // once one is free (there is always at least one). Answering a
        // failure here as well would give its call two replies.
      }
    }
  }
  ready_.notify_one();
  return true;
}

bool WorkerPool::close(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  closing_.store(true);
  // Queued printing tasks may now be taken beside the running ones.
  ready_.notify_all();
  return drained_.wait_until(lock, deadline,
                             [this] { return running_ == 0 && queue_.empty() && printing_queue_.empty(); });
}

bool WorkerPool::wait_for_task(std::unique_lock<std::mutex>& lock, std::stop_token stop) {
  const auto has_task = [this] { return runnable() > 0; };
  if (!on_quiet_.run) {
    ready_.wait(lock, stop, has_task);
    return has_task();
  }
  while (!ready_.wait_for(lock, stop, on_quiet_.after, has_task)) {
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
    bool printing = false;
    {
      std::unique_lock lock(mutex_);
      ++idle_;
      const bool got = wait_for_task(lock, stop);
      --idle_;
      // Stopping: the queues are finished first, so every queued call still answers.
      if (!got) return;
      printing = queue_.empty();
      auto& from = printing ? printing_queue_ : queue_;
      task = std::move(from.front());
      from.pop_front();
      ++running_;
      if (printing) ++printing_running_;
    }
    try {
      task();
    } catch (...) {
      // A task is detached: there is nobody to hand the exception to.
    }
    // The task's captures (a reply slot among them) go before it counts as ended.
    task = nullptr;
    std::lock_guard guard(mutex_);
    --running_;
    if (printing) {
      --printing_running_;
      // A printing task that waited for this one's turn can start now.
      if (!printing_queue_.empty()) ready_.notify_one();
    }
    if (running_ == 0 && queue_.empty() && printing_queue_.empty()) drained_.notify_all();
    if (on_quiet_.run) {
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
