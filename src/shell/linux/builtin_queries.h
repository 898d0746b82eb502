#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/command_channel.h"
#include "shell/shell_config.h"

namespace korvane::shell::linux_gtk {

// Answers one built-in "plugin:" command that the window's access table has
// already allowed: the read-only application and window queries and the
// maximise toggle. Anything else is refused as not allowed.
CommandReply answer_builtin_query(std::string_view command, GtkWindow* window, WebKitWebView* view,
                                  const AppIdentity& identity);

}  // namespace korvane::shell::linux_gtk
