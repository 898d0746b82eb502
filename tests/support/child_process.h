#pragma once
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane::testing {

// A child process with its standard error captured to a file. Killed (SIGKILL)
// if still running when the object goes away.
class ChildProcess {
 public:
  // Starts `program` with `args`; `env` entries override (or, with an empty
  // optional, remove) variables of this process's environment.
  ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::map<std::string, std::optional<std::string>>& env);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  [[nodiscard]] bool started() const { return pid_ > 0; }
  [[nodiscard]] pid_t pid() const { return pid_; }

  // The exit status once the process ended within `limit`; nullopt if it is
  // still running (or died from a signal: then `signalled()` says which).
  std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
  [[nodiscard]] std::optional<int> signalled() const { return signal_; }

  void send_signal(int signal_number);
  [[nodiscard]] std::string standard_error() const;

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::optional<int> status_;
  std::optional<int> signal_;
  std::filesystem::path stderr_file_;
};

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes away.
class TempFolder {
 public:
  TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Polls `condition` every 20 ms until it holds or `limit` passes.
template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    struct timespec pause{0, 20'000'000};
    nanosleep(&pause, nullptr);
  }
  return condition();
}

// True once a running app has switched its store at `store` to WAL. Tests
// that watch another process's store must not open it before then: a reader
// at that moment makes the app's journal-mode change, and so its start, fail.
inline bool store_is_in_wal_mode(const std::filesystem::path& store) {
  auto wal = store;
  wal += "-wal";
  return std::filesystem::exists(wal);
}

}  // namespace korvane::testing
