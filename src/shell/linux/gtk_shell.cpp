#include "shell/linux/gtk_shell.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "platform/app_data_dir.h"
#include "shell/asset_resolver.h"
#include "shell/builtin_access.h"
#include "shell/linux/bridge_script.h"
#include "shell/linux/builtin_queries.h"
#include "shell/linux/gobject_ptr.h"
#include "shell/linux/page_channel.h"
#include "shell/page_call.h"
#include "shell/window_icon.h"

namespace korvane::shell::linux_gtk {

namespace {

constexpr std::string_view kPageUriPrefix = "korvane://app/";
// See the web context's memory-pressure settings below.
constexpr guint kWebProcessMemoryLimitMiB = 512;
constexpr double kMemoryCheckSeconds = 10.0;

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

#ifdef KORVANE_ALLOW_AUTOMATION
gboolean close_dialog(gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
  return G_SOURCE_REMOVE;
}
#endif

// A start that cannot go on for a reason the user can mend is told in a
// message window of its own: the main window is never shown, and the
// process ends once the window is closed.
void show_failure_window(const std::string& title, const std::string& heading, const std::string& detail) {
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                             heading.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  // The text names a file and a folder the user may want to copy.
  GList* labels = gtk_container_get_children(
      GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))));
  for (GList* item = labels; item != nullptr; item = item->next) {
    if (GTK_IS_LABEL(item->data)) gtk_label_set_selectable(GTK_LABEL(item->data), TRUE);
  }
  g_list_free(labels);
#ifdef KORVANE_ALLOW_AUTOMATION
  // Test builds only: the tests that start the app on a refused store let
  // the window close by itself after this many milliseconds.
  if (const char* after = std::getenv("KORVANE_CLOSE_DIALOG_AFTER_MS")) {
    g_timeout_add(static_cast<guint>(std::strtoul(after, nullptr, 10)), &close_dialog, dialog);
  }
#endif
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

class GtkShell final : public Shell {
 public:
  GtkShell(const ShellContext& context, ShellHandlers handlers)
      : context_(context), assets_(context_.assets), handlers_(std::move(handlers)) {}

  [[noreturn]] void run() override;

  bool initialise(std::string& error);

 private:
  WebKitWebView* create_window();
  void start_page();
  [[noreturn]] void end_after_close();

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer);
  static gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer);
  static void on_window_destroy(GtkWidget*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
#ifdef KORVANE_ALLOW_AUTOMATION
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer self);
  static void on_load_changed_exit(WebKitWebView*, WebKitLoadEvent event, gpointer);
  bool automation_ = false;
  std::string bench_held_ = "null";  // the benchmarks' echo floor, see handle_message
#endif

  void handle_message(std::string_view text);
  CommandReply handle_builtin(const std::string& command);

  const ShellContext& context_;
  AssetCache assets_;  // each embedded asset decompressed once
  ShellHandlers handlers_;
  const WindowConfig* window_config_ = nullptr;
  WebKitWebContext* web_context_ = nullptr;  // owned
  WebKitUserContentManager* content_manager_ = nullptr;  // owned
  PageChannel channel_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool started_ = false;
};

bool GtkShell::initialise(std::string& error) {
  if (context_.config.windows.empty()) {
    error = "the configuration declares no window";
    return false;
  }
  window_config_ = &context_.config.windows.front();

  // Pages are painted on the CPU and composited on GL. Painting on the GPU
  // buys a page of forms and lists nothing, and where the GL is emulated
  // (virtual machines, workstations without a driver) its texture caches
  // hold about 100 MB in the web process all day. The web process reads this
  // when it starts; someone who has set it keeps their own value.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);

  if (!gtk_init_check(nullptr, nullptr)) {
    error = "cannot open the display (is DISPLAY set?)";
    return false;
  }

  // Web storage persists between runs beside the store, in the app's folder.
  WebKitWebsiteDataManager* data_manager = nullptr;
  if (auto folder = platform::resolve_app_data_dir(context_.config.identity.identifier)) {
    const std::string data_dir = (*folder / "webview").string();
    const std::string cache_dir = (*folder / "webview-cache").string();
    data_manager = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                   "base-cache-directory", cache_dir.c_str(), nullptr);
  } else {
    data_manager = webkit_website_data_manager_new_ephemeral();
  }
  // The window stays open all day, mostly idle: past about a third of this
  // limit the web process gives back what it can spare without slowing the
  // page (caches, garbage collection) at each check, every ten seconds; it
  // is never killed.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMiB);
  webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryCheckSeconds);
  web_context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                                 "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  g_object_unref(data_manager);
  // One page that never navigates away, its files served from memory: the
  // engine's page and memory caches would only hold second copies.
  webkit_web_context_set_cache_model(web_context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
  const std::string scheme(APP_SCHEME);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(web_context_, scheme.c_str(), &GtkShell::on_scheme_request, this,
                                         nullptr);

  content_manager_ = webkit_user_content_manager_new();
  const std::string handler_name(CHANNEL_HANDLER_NAME);
  // Connected before the name is registered, so no message is missed.
  const std::string signal = "script-message-received::" + handler_name;
  g_signal_connect(content_manager_, signal.c_str(), G_CALLBACK(&GtkShell::on_script_message), this);
  if (!webkit_user_content_manager_register_script_message_handler(content_manager_, handler_name.c_str())) {
    error = "the command channel could not be registered";
    return false;
  }
  const std::string bridge(BRIDGE_SCRIPT);
  WebKitUserScript* script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_manager_, script);
  webkit_user_script_unref(script);

#ifdef KORVANE_ALLOW_AUTOMATION
  // Test builds only: a WebDriver session drives the one window.
  if (std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr) {
    automation_ = true;
    webkit_web_context_set_automation_allowed(web_context_, TRUE);
    g_signal_connect(web_context_, "automation-started", G_CALLBACK(&GtkShell::on_automation_started), this);
  }
#endif
  return true;
}

WebKitWebView* GtkShell::create_window() {
  const WindowConfig& config = *window_config_;
  gboolean controlled = FALSE;
#ifdef KORVANE_ALLOW_AUTOMATION
  controlled = automation_ ? TRUE : FALSE;
#endif
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager",
                                       content_manager_, "is-controlled-by-automation", controlled, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_javascript(settings, config.javascript_disabled ? FALSE : TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, config.devtools.value_or(false) ? TRUE : FALSE);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), config.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), config.inner_size.width, config.inner_size.height);
  gtk_widget_set_size_request(GTK_WIDGET(view_), config.min_inner_size.width, config.min_inner_size.height);
  gtk_window_set_resizable(GTK_WINDOW(window_), config.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(GTK_WINDOW(window_), config.decorations ? TRUE : FALSE);
  if (config.center) gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  // The pixel data is static, so the pixbuf can borrow it.
  GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_data(WINDOW_ICON_RGBA.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                      WINDOW_ICON_SIZE, WINDOW_ICON_SIZE, WINDOW_ICON_SIZE * 4,
                                                      nullptr, nullptr));
  gtk_window_set_icon(GTK_WINDOW(window_), icon.get());

  g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(&GtkShell::on_create), this);
  g_signal_connect(view_, "close", G_CALLBACK(&GtkShell::on_view_close), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkShell::on_load_changed), this);
  channel_.attach(view_);
  if (!config.zoom_hotkeys_enabled) {
    g_signal_connect(view_, "key-press-event", G_CALLBACK(&GtkShell::on_key_press), this);
    g_signal_connect(view_, "scroll-event", G_CALLBACK(&GtkShell::on_scroll), this);
  }
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkShell::on_window_destroy), this);
#ifdef KORVANE_ALLOW_AUTOMATION
  // Test builds only: the start-up benchmark times exec -> first page load.
  if (std::getenv("KORVANE_EXIT_ON_LOAD_FINISHED") != nullptr) {
    g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkShell::on_load_changed_exit), this);
  }
#endif

  // Shown once the setup hook has succeeded (start_page).
  gtk_widget_show_all(GTK_WIDGET(view_));
  return view_;
}

// The window starts loading its page, then the setup hook runs. The page
// cannot reach a command before the hook has returned: its requests and
// messages are only dispatched once control is back in the event loop, while
// the web process starts up in parallel. The window is shown only once the
// hook has succeeded, so a start that fails with a message window never
// shows an empty main window behind it.
void GtkShell::start_page() {
  if (started_) return;
  started_ = true;
  std::string url = std::string(APP_ORIGIN) + "/";
  const std::string& page = window_config_->url;
  url += page.starts_with('/') ? page.substr(1) : page;
  webkit_web_view_load_uri(view_, url.c_str());
  if (handlers_.setup) {
    if (auto ready = handlers_.setup(); !ready) {
      const std::string line = "Failed to setup app: error encountered during setup hook: " + ready.error().message;
      if (ready.error().heading.empty()) fatal(line);
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
      show_failure_window(context_.config.identity.product_name, ready.error().heading, ready.error().message);
      std::_Exit(101);
    }
  }
  if (window_config_->visible) gtk_widget_show(window_);
  if (window_config_->focus) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void GtkShell::run() {
#ifdef KORVANE_ALLOW_AUTOMATION
  if (automation_) {
    // The automation session asks for the window once the driver connects.
    gtk_main();
    end_after_close();
  }
#endif
  create_window();
  start_page();
  gtk_main();
  end_after_close();
}

// The window has gone and the event loop has stopped, so no call is served
// any more: the program finishes its work (the close hook), then the process
// ends. It ends with _Exit rather than a normal exit: a detached worker
// waiting on a static condition variable can hang exit's destructors.
void GtkShell::end_after_close() {
  // The closed window leaves the screen now, not after the close hook.
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_flush(display);
  if (handlers_.close) handlers_.close();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(0);
}

void GtkShell::on_window_destroy(GtkWidget*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  // The page goes with the window: replies still to come have nowhere to go.
  shell->channel_.attach(nullptr);
  shell->view_ = nullptr;
  shell->window_ = nullptr;
  gtk_main_quit();
}

void GtkShell::on_view_close(WebKitWebView*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (shell->window_ != nullptr) gtk_widget_destroy(shell->window_);
}

void GtkShell::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (uri == nullptr || !std::string_view(uri).starts_with(kPageUriPrefix)) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "unknown origin");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto served = shell->assets_.resolve(path != nullptr ? path : "",
                                       shell->context_.config.security.content_security_policy);
  if (!served) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, served.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* body = new std::vector<std::uint8_t>(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
                                             body);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  const auto size = static_cast<gint64>(g_bytes_get_size(bytes));
  g_bytes_unref(bytes);

  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), served->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  if (served->content_security_policy) {
    soup_message_headers_append(headers, "Content-Security-Policy", served->content_security_policy->c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void GtkShell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<GtkShell*>(self)->channel_.page_changed();
}

void GtkShell::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer self) {
  // The message value is the engine's and is only valid during this signal:
  // it is copied out as text here and never kept.
  JSCValue* value = webkit_javascript_result_get_js_value(message);
  if (value == nullptr || !jsc_value_is_string(value)) return;  // not from the bridge: no call to answer
  char* raw = jsc_value_to_string(value);
  const std::string text = raw != nullptr ? raw : "";
  g_free(raw);
  static_cast<GtkShell*>(self)->handle_message(text);
}

void GtkShell::handle_message(std::string_view text) {
  auto call = read_page_call(text);
  const std::optional<std::uint64_t> id = call ? std::optional(call->id) : call.error().id;
  if (!id) return;  // no call id, so no promise waits for an answer
  ReplySink reply = channel_.reply_slot(*id);

  // Only our own page may talk to the backend.
  const char* page_uri = view_ != nullptr ? webkit_web_view_get_uri(view_) : nullptr;
  if (page_uri == nullptr || !std::string_view(page_uri).starts_with(kPageUriPrefix)) {
    reply(error_reply("The command channel is only open to the application page."));
    return;
  }
  if (!call) {
    reply(error_reply(call.error().message));
    return;
  }
#ifdef KORVANE_ALLOW_AUTOMATION
  // Test builds driven by WebDriver only: the floor of the reply benchmarks.
  // "plugin:bench|hold" keeps its argument's JSON text and "plugin:bench|echo"
  // answers it, so the same bytes as a command's reply cross the same channel
  // (page message, reply text, the bridge's parse) with nothing behind them:
  // no dispatcher, no store, no command. Neither name is in the access table,
  // no page of a shipped build can reach them, and they are not program commands.
  if (automation_ && call->command == "plugin:bench|hold") {
    bench_held_ = std::move(call->args_json);
    reply({true, "null"});
    return;
  }
  if (automation_ && call->command == "plugin:bench|echo") {
    reply({true, bench_held_});
    return;
  }
#endif
  if (is_builtin_command(call->command)) {
    reply(handle_builtin(call->command));
    return;
  }
  if (!handlers_.invoke) {
    reply(error_reply("Command " + call->command + " not found"));
    return;
  }
  try {
    handlers_.invoke(std::move(call->command), std::move(call->args_json), reply);
  } catch (const std::exception& failure) {
    // The dispatcher keeps its own throws inside; this is the last guard of
    // the one-answer rule. A reply already sent makes this a no-op.
    reply(error_reply(std::string("The command failed: ") + failure.what()));
  } catch (...) {
    reply(error_reply("The command failed."));
  }
}

CommandReply GtkShell::handle_builtin(const std::string& command) {
  if (auto allowed = check_builtin_command(context_.access, window_config_->label, command); !allowed) {
    return error_reply(allowed.error());
  }
  return answer_builtin_query(command, GTK_WINDOW(window_), view_, context_.config.identity);
}

gboolean GtkShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // The page never leaves the application's own origin.
    if (uri == nullptr || !std::string_view(uri).starts_with(kPageUriPrefix)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

GtkWidget* GtkShell::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean GtkShell::on_key_press(GtkWidget*, GdkEventKey* event, gpointer) {
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  switch (event->keyval) {
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_minus:
    case GDK_KEY_0:
    case GDK_KEY_KP_Add:
    case GDK_KEY_KP_Subtract:
    case GDK_KEY_KP_0:
      return TRUE;
    default:
      return FALSE;
  }
}

gboolean GtkShell::on_scroll(GtkWidget*, GdkEventScroll* event, gpointer) {
  return (event->state & GDK_CONTROL_MASK) != 0 ? TRUE : FALSE;
}

#ifdef KORVANE_ALLOW_AUTOMATION
void GtkShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  auto* info = webkit_application_info_new();
  auto* shell = static_cast<GtkShell*>(self);
  webkit_application_info_set_name(info, shell->context_.config.identity.product_name.c_str());
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&GtkShell::on_automation_create_view), self);
}

void GtkShell::on_load_changed_exit(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) std::_Exit(0);
}

WebKitWebView* GtkShell::on_automation_create_view(WebKitAutomationSession*, gpointer self) {
  auto* shell = static_cast<GtkShell*>(self);
  if (shell->view_ == nullptr) {
    shell->create_window();
    shell->start_page();
  }
  return shell->view_;
}
#endif

}  // namespace

std::expected<std::unique_ptr<Shell>, std::string> build_gtk_shell(const ShellContext& context,
                                                                  ShellHandlers handlers) {
  auto shell = std::make_unique<GtkShell>(context, std::move(handlers));
  std::string error;
  if (!shell->initialise(error)) return std::unexpected(error);
  return shell;
}

}  // namespace korvane::shell::linux_gtk
