/*
 * Answers a built-in command by matching its name against a chain of branches and reading the
 * current state from GTK at that moment, with nothing cached between calls. Each answer is JSON
 * text, ready to be placed in a reply to the page. Permission is not checked here; the caller does
 * that first.
 */
#include "shell/linux/builtin_queries.h"

#include <nlohmann/json.hpp>
#include <string>

#include "shell/builtin_access.h"

namespace korvane::shell::linux_gtk {

namespace {

// dump adds the quotes and escapes the text, so a title containing a quote mark still gives valid
// JSON.
std::string json_string(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

std::string size_json(int width, int height) {
  return nlohmann::json{{"width", width}, {"height", height}}.dump();
}

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

CommandReply answer_builtin_query(std::string_view command, GtkWindow* window, WebKitWebView* view,
                                  const AppIdentity& identity) {
  // Cuts as many characters as the prefix has without comparing them, so the caller must pass a
  // prefixed name: "plugin:window|title" becomes "window|title".
  const std::string_view name = command.substr(BUILTIN_COMMAND_PREFIX.size());
  GtkWidget* widget = GTK_WIDGET(window);
  // A widget has no GdkWindow until it is realised. The state then stays zero, and the minimised
  // and fullscreen queries answer false.
  GdkWindow* gdk_window = widget != nullptr ? gtk_widget_get_window(widget) : nullptr;
  const GdkWindowState state = gdk_window != nullptr ? gdk_window_get_state(gdk_window) : GdkWindowState{};

  if (name == "app|name") return {true, json_string(identity.product_name)};
  if (name == "app|version") return {true, json_string(identity.version)};
  if (name == "app|identifier") return {true, json_string(identity.identifier)};
  if (name == "window|title") {
    // GTK returns null when no title has been set; the page then gets an empty string.
    const char* title = gtk_window_get_title(window);
    return {true, json_string(title != nullptr ? title : "")};
  }
  // The inner size is that of the web view, the outer size that of the window. Both are in GTK's
  // logical pixels: at scale factor 2, a width of 800 covers 1600 device pixels.
  if (name == "window|inner_size") {
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(view), &allocation);
    return {true, size_json(allocation.width, allocation.height)};
  }
  if (name == "window|outer_size") {
    int width = 0, height = 0;
    gtk_window_get_size(window, &width, &height);
    return {true, size_json(width, height)};
  }
  if (name == "window|inner_position" || name == "window|outer_position") {
    int x = 0, y = 0;
    gtk_window_get_position(window, &x, &y);
    return {true, nlohmann::json{{"x", x}, {"y", y}}.dump()};
  }
  if (name == "window|scale_factor") return {true, std::to_string(gtk_widget_get_scale_factor(widget))};
  if (name == "window|is_maximized") return {true, flag(gtk_window_is_maximized(window))};
  // The state is a set of flags that can be on together, so single bits are tested.
  if (name == "window|is_minimized") return {true, flag((state & GDK_WINDOW_STATE_ICONIFIED) != 0)};
  if (name == "window|is_fullscreen") return {true, flag((state & GDK_WINDOW_STATE_FULLSCREEN) != 0)};
  if (name == "window|is_focused") return {true, flag(gtk_window_is_active(window))};
  if (name == "window|is_decorated") return {true, flag(gtk_window_get_decorated(window))};
  if (name == "window|is_resizable") return {true, flag(gtk_window_get_resizable(window))};
  if (name == "window|is_visible") return {true, flag(gtk_widget_get_visible(widget))};
  if (name == "window|toggle_maximize") {
    // GTK passes this on as a request to the window manager, so the new state may not be visible
    // yet when the reply goes out. The "null" says only that the request was made.
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      gtk_window_maximize(window);
    }
    return {true, "null"};
  }
  // Reached when the access table grants a name that has no branch above; the full command name
  // goes into the error.
  return {false, json_string("Command " + std::string(command) + " not allowed by ACL")};
}

}  // namespace korvane::shell::linux_gtk
