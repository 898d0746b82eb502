// The floor for the start-up benchmark: the least a GTK + WebKitGTK program
// can do to show the same front end from a custom scheme (files read into
// memory at start, served uncompressed, no store, no keyring). Exits at the
// first load-finished, like the app does under KORVANE_EXIT_ON_LOAD_FINISHED;
// with --stay-open it prints "loaded" at load-finished and stays open until
// it is ended (the idle-memory floor).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

std::map<std::string, std::string> files;
bool stay_open = false;

std::string type_of(const std::string& path) {
  if (path.ends_with(".js")) return "text/javascript";
  if (path.ends_with(".css")) return "text/css";
  if (path.ends_with(".woff2")) return "font/woff2";
  return "text/html";
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  auto found = files.find(path);
  if (found == files.end()) found = files.find("/index.html");
  GInputStream* stream = g_memory_input_stream_new_from_data(found->second.data(),
                                                             static_cast<gssize>(found->second.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(found->second.size()),
                                   type_of(path).c_str());
  g_object_unref(stream);
}

void on_load(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (!stay_open) std::_Exit(0);
  std::puts("loaded");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[2]) == "--stay-open") stay_open = true;
  if (argc != 2 && !stay_open) return 2;
  const std::filesystem::path dist(argv[1]);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files["/" + std::filesystem::relative(entry.path(), dist).generic_string()] = bytes.str();
  }
  if (!files.contains("/index.html")) return 2;

  // Painted as the app's web process paints (on the CPU), so the benchmarks
  // compare what the app adds rather than a painting setting.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_new();
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
                                                              "bare");
  webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 760);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://app/index.html");
  gtk_main();
  return 1;
}
