#pragma once
// Collecting what the dispatcher answers, from whichever thread it answers.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "shell/command_channel.h"

namespace korvane::testing {

class ReplyRecorder {
 public:
  // A sink that records every answer it is given.
  shell::ReplySink sink() {
    return [this](shell::CommandReply reply) {
      // Notified under the lock: the waiter may destroy the recorder as soon
      // as it sees the reply.
      std::lock_guard guard(mutex_);
      replies_.push_back(std::move(reply));
      arrived_.notify_all();
    };
  }

  [[nodiscard]] std::size_t count() {
    std::lock_guard guard(mutex_);
    return replies_.size();
  }

  // Waits for `n` answers. The limit only keeps a broken dispatcher from
  // hanging the suite; it is not a speed check.
  [[nodiscard]] bool wait_for(std::size_t n) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(60), [&] { return replies_.size() >= n; });
  }

  [[nodiscard]] std::vector<shell::CommandReply> replies() {
    std::lock_guard guard(mutex_);
    return replies_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<shell::CommandReply> replies_;
};

// A gate that test bodies wait at until the test opens it.
class Gate {
 public:
  void open() {
    std::lock_guard guard(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // False when the gate stayed shut past the hang guard.
  bool pass() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// The reply's JSON text parsed (it must be JSON).
inline nlohmann::ordered_json parsed(const shell::CommandReply& reply) {
  return nlohmann::ordered_json::parse(reply.json);
}

// A bare-text rejection as the page receives it.
inline shell::CommandReply rejected_with_text(std::string_view text) {
  return {false, nlohmann::json(std::string(text)).dump()};
}

// Dispatches a synchronous call and returns the answer it gave before the
// dispatch call returned (nullopt when it did not answer exactly once).
inline std::optional<shell::CommandReply> call_sync(const app::Dispatcher& dispatcher, std::string command,
                                                    std::string args_json) {
  std::vector<shell::CommandReply> got;
  shell::ReplySink sink = [&](shell::CommandReply reply) { got.push_back(std::move(reply)); };
  app::CommandCall call{std::move(command), commands::CallPayload(std::move(args_json))};
  if (!app::invoke_handler(dispatcher, call, sink)) return std::nullopt;
  if (got.size() != 1) return std::nullopt;
  return got.front();
}

// Dispatches a call of either mode and waits for its one answer (nullopt
// when the name is not handled or no answer came within the hang guard).
inline std::optional<shell::CommandReply> call_and_wait(const app::Dispatcher& dispatcher, std::string command,
                                                        std::string args_json) {
  // Shared with the sink: an answer arriving after the hang guard gave up
  // must still find its recorder.
  auto recorder = std::make_shared<ReplyRecorder>();
  shell::ReplySink sink = [recorder](shell::CommandReply reply) { recorder->sink()(std::move(reply)); };
  app::CommandCall call{std::move(command), commands::CallPayload(std::move(args_json))};
  if (!app::invoke_handler(dispatcher, call, sink)) return std::nullopt;
  if (!recorder->wait_for(1)) return std::nullopt;
  return recorder->replies().front();
}

}  // namespace korvane::testing

namespace korvane::shell {
inline bool operator==(const CommandReply& a, const CommandReply& b) { return a.ok == b.ok && a.json == b.json; }
inline void PrintTo(const CommandReply& reply, std::ostream* out) {
  *out << (reply.ok ? "ok " : "error ") << reply.json;
}
}  // namespace korvane::shell
