#pragma once
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "shell/command_channel.h"

namespace korvane::shell {

struct ShellContext;

// Why the setup hook failed. `message` goes to standard error; with a
// `heading`, the two are also shown in a message window before the process
// ends, for failures the user can mend.
struct SetupFailure {
  std::string message;
  std::string heading;  // empty: standard error only
};

// Called once on the event-loop thread after the configured window exists and
// before the first command is served.
using SetupHook = std::function<std::expected<void, SetupFailure>()>;

// Called once on the event-loop thread after the window has closed, with no
// call served any more; the process ends when it returns.
using CloseHook = std::function<void()>;

struct ShellHandlers {
  SetupHook setup;
  InvokeHandler invoke;
  CloseHook close;
};

// The desktop web-view shell: one native window with an embedded web view
// that serves the embedded front end and carries the command channel. One
// backend per operating system.
class Shell {
 public:
  virtual ~Shell() = default;
  // Creates the window(s), runs the setup hook and serves events until the
  // last window closes; then runs the close hook and ends the process with
  // status 0. A failing window or setup hook ends it with status 101 and its
  // message on stderr.
  [[noreturn]] virtual void run() = 0;
};

// Builds the shell for this platform from the generated context and the
// program's handlers; fails with a description when the windowing system
// cannot be initialised.
using ShellFactory = std::function<std::expected<std::unique_ptr<Shell>, std::string>(
    const ShellContext&, ShellHandlers)>;

}  // namespace korvane::shell
