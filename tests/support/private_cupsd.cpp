/*
 * Runs a real cupsd as a child process on a Unix socket in a temporary folder, and points the
 * process environment at it. Construction writes the configuration, saves and replaces the
 * variables, starts the child and waits for its socket; destruction stops the child and then
 * restores the variables. The environment belongs to the whole process, so objects whose lifetimes
 * overlap must end in reverse order.
 */
#include "private_cupsd.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace korvane::testing {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// With no authentication and every operation allowed, the tools can add queues without
// credentials; with browsing off, the scheduler neither looks for nor announces printers on the
// network.
std::string cupsd_conf(const fs::path& socket) {
  return "Listen " + socket.string() +
         "\n"
         "Browsing No\n"
         "BrowseLocalProtocols none\n"
         "DefaultAuthType None\n"
         "WebInterface No\n"
         "DefaultShared No\n"
         "LogLevel info\n"
         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
}

// Every path is placed under `root`. The ErrorLog entry must stay at log/error_log, where
// error_log() reads it.
std::string cups_files_conf(const fs::path& root) {
  const auto at = [&](const char* name) { return (root / name).string(); };
  return "ServerRoot " + at("conf") + "\nRequestRoot " + at("spool") + "\nCacheDir " + at("cache") +
         "\nStateDir " + at("state") + "\nTempDir " + at("spool/tmp") + "\nAccessLog " + at("log/access_log") +
         "\nErrorLog " + at("log/error_log") + "\nPageLog " + at("log/page_log") + "\nPrintcap " + at("printcap") +
         "\n";
}

// Whether something accepts connections on the Unix socket `path`.
bool accepts_connections(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // copy() adds no terminator; the zeroed structure and the one byte held back supply it. A path
  // too long for sun_path is cut short, and the connection then goes to the wrong name.
  path.string().copy(address.sun_path, sizeof address.sun_path - 1);
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

PrivateCupsd::PrivateCupsd() {
  const fs::path root = folder_.path();
  // The scheduler hands spool files to backends that run as another user.
  ::chmod(root.c_str(), 0755);
  for (const char* dir : {"conf", "spool", "spool/tmp", "cache", "state", "log", "home"}) {
    fs::create_directories(root / dir);
  }
  socket_ = root / "cups.sock";
  home_ = root / "home";
  write_file(root / "conf/cupsd.conf", cupsd_conf(socket_));
  write_file(root / "conf/cups-files.conf", cups_files_conf(root));

  // Saved before anything is overwritten; an empty optional records that a variable was unset, so
  // the destructor unsets it again instead of leaving an empty value.
  for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME", "LPDEST", "PRINTER"}) {
    saved_environment_.emplace_back(name, environment_value(name));
  }
  ::setenv("CUPS_SERVER", socket_.c_str(), 1);
  ::setenv("CUPS_SERVERROOT", (root / "conf").c_str(), 1);
  ::setenv("HOME", home_.c_str(), 1);
  ::unsetenv("LPDEST");
  ::unsetenv("PRINTER");

  // -f keeps cupsd in the foreground, so the child process is the scheduler itself and the signals
  // sent by stop() and pause() reach it.
  cupsd_ = std::make_unique<ChildProcess>(
      "/usr/sbin/cupsd",
      std::vector<std::string>{"-f", "-c", (root / "conf/cupsd.conf").string(), "-s",
                               (root / "conf/cups-files.conf").string()},
      std::map<std::string, std::optional<std::string>>{});
  if (!cupsd_->started()) {
    problem_ = "cupsd could not be started";
    return;
  }
  // A started process is not yet listening, so the socket is polled for up to 20 seconds.
  started_ = eventually([&] { return accepts_connections(socket_); }, 20s);
  if (!started_) problem_ = "cupsd did not answer: " + cupsd_->standard_error() + error_log();
}

PrivateCupsd::~PrivateCupsd() {
  stop();
  for (const auto& [name, value] : saved_environment_) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
}

bool PrivateCupsd::run_tool(const std::string& tool, const std::vector<std::string>& args) {
  // Administrative tools usually live in /usr/sbin and user tools in /usr/bin; the first wins if
  // both exist.
  const fs::path program = fs::exists("/usr/sbin/" + tool) ? fs::path("/usr/sbin/" + tool) : fs::path("/usr/bin/" + tool);
  ChildProcess child(program, args, {});
  return child.started() && child.wait_for_exit(30s) == 0;
}

bool PrivateCupsd::add_raw_queue(const std::string& name, const std::string& device_uri) {
  // The position of -E matters to lpadmin: after -p it enables the queue and accepts jobs, before
  // it would ask for encryption.
  return run_tool("lpadmin", {"-p", name, "-E", "-v", device_uri});
}

bool PrivateCupsd::set_server_default(const std::string& name) { return run_tool("lpadmin", {"-d", name}); }

void PrivateCupsd::write_lpoptions(const std::string& text) {
  fs::create_directories(home_ / ".cups");
  write_file(home_ / ".cups/lpoptions", text);
}

void PrivateCupsd::stop() {
  // Makes a second call harmless, such as the destructor's after a test has stopped the scheduler
  // itself.
  if (!cupsd_) return;
  cupsd_->send_signal(SIGTERM);
  // A paused process does not act on SIGTERM until it is continued, so stopping one takes the full
  // 20 seconds and ends with SIGKILL, which works on a stopped process.
  if (!cupsd_->wait_for_exit(20s)) cupsd_->send_signal(SIGKILL);
  cupsd_.reset();
}

void PrivateCupsd::pause() {
  if (cupsd_) cupsd_->send_signal(SIGSTOP);
}

void PrivateCupsd::resume() {
  if (cupsd_) cupsd_->send_signal(SIGCONT);
}

std::string PrivateCupsd::error_log() const {
  // If the log does not exist yet, the result is an empty string.
  std::ifstream in(folder_.path() / "log/error_log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace korvane::testing
