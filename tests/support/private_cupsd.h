#pragma once
#include <filesystem>
#include <thread>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace korvane::testing {

// A CUPS scheduler of the test's own: configuration, spool, state, logs and
// its listening socket live in a temporary folder, and nothing of the
// machine's CUPS is read or touched. While it lives, CUPS_SERVER names its
// socket, CUPS_SERVERROOT its configuration folder and HOME a folder of its
// own (for lpoptions); LPDEST and PRINTER are unset. The previous values
// come back when it goes away.
//
// libcups reads HOME and CUPS_SERVERROOT once per thread, so calls that must
// see this scheduler's lpoptions run on a fresh thread (on_fresh_thread).
class PrivateCupsd {
 public:
  PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;
  ~PrivateCupsd();

  // True once the scheduler answers; the reason otherwise.
  [[nodiscard]] bool running() const { return started_; }
  [[nodiscard]] const std::string& start_problem() const { return problem_; }
  [[nodiscard]] const std::filesystem::path& socket() const { return socket_; }
  [[nodiscard]] const std::filesystem::path& home() const { return home_; }

  // Runs a CUPS client tool (lpadmin, cupsreject, ...) against this
  // scheduler; true when it exits 0.
  bool run_tool(const std::string& tool, const std::vector<std::string>& args);
  // A raw queue (no driver) whose device is `device_uri`, accepting jobs.
  bool add_raw_queue(const std::string& name, const std::string& device_uri);
  bool set_server_default(const std::string& name);
  // Replaces the user's lpoptions file.
  void write_lpoptions(const std::string& text);
  // Ends the scheduler (SIGTERM, then waits); later calls find no server.
  void stop();
  // Stalls the scheduler (SIGSTOP): connections are still taken by the
  // system, and nothing is answered until resume().
  void pause();
  void resume();
  // The scheduler's error log, for failure messages.
  [[nodiscard]] std::string error_log() const;

 private:
  TempFolder folder_;
  std::filesystem::path socket_;
  std::filesystem::path home_;
  std::unique_ptr<ChildProcess> cupsd_;
  bool started_ = false;
  std::string problem_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_environment_;
};

// Runs `work` on a new thread and answers its result.
template <typename Work>
auto on_fresh_thread(Work work) {
  std::optional<decltype(work())> result;
  std::thread([&] { result.emplace(work()); }).join();
  return std::move(*result);
}

}  // namespace korvane::testing
