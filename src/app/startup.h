#pragma once
#include <functional>
#include <memory>

#include "shell/shell.h"

namespace korvane::platform {
class CredentialVault;
class PrintSpooler;
}

namespace korvane::app {

// What start-up needs from the operating system: the shell backend, the
// credential vault and the print spooler. The executable passes the real ones.
struct PlatformServices {
  shell::ShellFactory build_shell;
  std::function<std::unique_ptr<platform::CredentialVault>()> make_vault;
  std::function<std::unique_ptr<platform::PrintSpooler>()> make_spooler;
};

// The process entry's only call. Never returns: the event loop ends the
// process (0 when the window closes, 101 on a fatal start-up failure).
[[noreturn]] void run(const PlatformServices& platform);

}  // namespace korvane::app
