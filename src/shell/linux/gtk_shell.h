#pragma once
#include <expected>
#include <memory>
#include <string>

#include "shell/shell.h"
#include "shell/shell_config.h"

namespace korvane::shell::linux_gtk {

// The GTK 3 + WebKitGTK backend of the shell. Fails with a description when
// GTK cannot be initialised (no display).
std::expected<std::unique_ptr<Shell>, std::string> build_gtk_shell(const ShellContext& context,
                                                                  ShellHandlers handlers);

}  // namespace korvane::shell::linux_gtk
