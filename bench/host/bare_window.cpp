// The floor for the application's start: a bare GTK 3 window with one
// WebKitGTK 4.1 view showing a small static page with one frame from a scheme
// of its own, with persistent storage as the application has. It prints the
// same line as `kernwell --report-start`, on the same event.
//   bare_window [--data-dir DIR] [--software-rendering]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

#include "start_probe.h"

namespace {

// A top page with a bar and one frame, as the application's tab shell shows
// home: both static, no scripts.
constexpr const char* kTop = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>bare</title>
<style>body { font: 16px/1.5 sans-serif; margin: 0; } header { height: 40px; background: #eee; }
iframe { border: 0; width: 100%; height: calc(100vh - 40px); display: block; }</style>
</head><body><header></header><iframe src="home.html"></iframe></body></html>)";
constexpr const char* kHome = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><style>body { font: 16px/1.5 sans-serif; padding: 24px; }</style></head>
<body><h1>A bare window</h1><p>Two static pages, no scripts.</p></body></html>)";

void on_request(WebKitURISchemeRequest* request, gpointer) {
  const char* page = g_str_has_suffix(webkit_uri_scheme_request_get_path(request), "/home.html") ? kHome : kTop;
  GInputStream* stream = g_memory_input_stream_new_from_data(page, static_cast<gssize>(std::strlen(page)), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(page)), "text/html");
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_dir;
  bool software = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--data-dir=", 0) == 0) data_dir = a.substr(11);
    else if (a == "--data-dir" && i + 1 < argc) data_dir = argv[++i];
    else if (a == "--software-rendering") software = true;
  }
  gtk_init(&argc, &argv);
  std::string data = data_dir.empty() ? std::string(g_get_tmp_dir()) + "/bare-window" : data_dir;
  std::string storage = data + "/data", cache = data + "/cache";
  WebKitWebsiteDataManager* manager =
      webkit_website_data_manager_new("base-data-directory", storage.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_register_uri_scheme(context, "bare", on_request, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bare");

  WebKitSettings* settings = webkit_settings_new();
  if (software) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
  g_object_unref(settings);
  kernwell::report_start(view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 860);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, "bare://localhost/index.html");
  gtk_main();
  return 0;
}
