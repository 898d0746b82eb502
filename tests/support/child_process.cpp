/*
 * Starts a program with a merged environment, sends its standard error to a temporary file, and
 * follows its pid until the exit is collected. Waiting, signalling and destruction share the
 * reaped flag: once waitpid has collected the child, the system may reuse its pid, so no signal
 * goes out after that. Temporary folders for tests are created and removed here too.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace korvane::testing {

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                           const std::map<std::string, std::optional<std::string>>& env) {
  // Keyed by name, so an override replaces the inherited value instead of adding a second
  // NAME=value line.
  std::map<std::string, std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text(*entry);
    const auto eq = text.find('=');
    if (eq != std::string::npos) merged[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const auto& [name, value] : env) {
    if (value) {
      merged[name] = *value;
    } else {
      merged.erase(name);
    }
  }
  std::vector<std::string> env_text;
  for (const auto& [name, value] : merged) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  // These pointers aim into env_text, so they are taken only once it has stopped growing; the same
  // holds for argv below.
  for (auto& text : env_text) envp.push_back(text.data());
  envp.push_back(nullptr);

  std::vector<std::string> argv_text{program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);

  // A writable array, because mkstemp replaces the X characters in place with the real name.
  char pattern[] = "/tmp/korvane-child-stderr.XXXXXX";
  const int fd = mkstemp(pattern);
  if (fd < 0) throw std::runtime_error("mkstemp failed");
  stderr_file_ = pattern;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // A failed spawn does not throw: pid_ stays -1, started() is false and the later calls do
  // nothing with the pid.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    // Collects the killed child, which would otherwise stay behind as a zombie.
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  if (!stderr_file_.empty()) std::filesystem::remove(stderr_file_, ignored);
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return std::nullopt;
  if (!reaped_) {
    eventually([&] {
      int status = 0;
      const pid_t done = waitpid(pid_, &status, WNOHANG);
      // With WNOHANG, waitpid returns 0 while the child still runs, so polling goes on.
      if (done != pid_) return false;
      reaped_ = true;
      // Exit code 3 sets status_ to 3; death by SIGTERM leaves status_ empty and sets signal_.
      // Later calls return the stored result without waiting again.
      if (WIFEXITED(status)) status_ = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
      return true;
    }, limit);
  }
  return status_;
}

void ChildProcess::send_signal(int signal_number) {
  if (pid_ > 0 && !reaped_) kill(pid_, signal_number);
}

std::string ChildProcess::standard_error() const {
  std::ifstream in(stderr_file_);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TempFolder::TempFolder() {
  char pattern[] = "/tmp/korvane-test.XXXXXX";
  if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken away write access to the folder, which would make removing its contents
  // fail.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace korvane::testing
