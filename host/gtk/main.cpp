// kernwell for the desktop: start, the one window, the run loop.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "app_config.h"
#include "../core/embedded.h"
#include "app.h"

#include <glib-unix.h>
#include <csignal>

namespace kernwell {
namespace {

void usage() {
  std::cout << "usage: kernwell [--version] [--url PATH] [--data-dir DIR] [--automation] [--software-rendering] [--report-start]\n"
               "  --version             print the version and quit\n"
               "  --url PATH            open this page of the application first (e.g. app/index.html)\n"
               "  --data-dir DIR        keep storage, cache and window state under DIR\n"
               "  --automation          let WebKitWebDriver drive the window\n"
               "  --software-rendering  draw without the GPU (for virtual displays)\n"
               "  --report-start        print a line on standard output when the first page has loaded\n";
}

// Flags take their value as "--flag value" or "--flag=value". --version and --help print and end
// the process at once. Unknown arguments are skipped here so that GTK can still read them later.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* flag) -> std::string {
      // "--url=x" gives "x". Otherwise the next argument is consumed, and a flag that is the last
      // argument throws.
      if (a.rfind(std::string(flag) + "=", 0) == 0) return a.substr(std::strlen(flag) + 1);
      if (i + 1 >= argc) throw std::runtime_error(std::string(flag) + " needs a value");
      return argv[++i];
    };
    if (a == "--version") {
      std::cout << config::kProductName << " " << config::kVersion << "\n";
      std::exit(0);
    } else if (a == "--help" || a == "-h") {
      usage();
      std::exit(0);
    } else if (a == "--automation") {
      o.automation = true;
    } else if (a == "--software-rendering") {
      o.software_rendering = true;
    } else if (a == "--report-start") {
      o.report_start = true;
    } else if (a.rfind("--url", 0) == 0) {
      o.url = value("--url");
    } else if (a.rfind("--data-dir", 0) == 0) {
      o.data_dir = value("--data-dir");
    }
    // Anything else (the options a driver or a desktop launcher adds) is left to GTK.
  }
  // The environment variable can only turn software rendering on, never off.
  if (g_getenv("KERNWELL_SOFTWARE_RENDERING")) o.software_rendering = true;
  return o;
}

// The view is copied into a std::string so that WebKit gets a null-terminated string. The content
// manager holds the script after it is added, so the local reference is dropped at once.
void add_script(WebKitUserContentManager* content, std::string_view source, WebKitUserContentInjectedFrames frames) {
  std::string text(source);
  WebKitUserScript* script = webkit_user_script_new(text.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                                    nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

// Every automation session is given the one existing view instead of a new one.
WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) { return static_cast<App*>(data)->view; }

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, config::kProductName);
  unsigned major = 0, minor = 0, micro = 0;
  // A version such as "1.4.2" gives 1, 4 and 2; any field that fails to parse stays 0.
  std::sscanf(config::kVersion, "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The App pointer is passed on so that on_automation_view can return its view.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), data);
}

// The order matters. Assets come first and throw on a bad table. The web context must exist before
// the scheme, the page commands and the updater are registered on it. The content manager and its
// scripts must be ready before create_window builds the view.
void setup(App& app) {
  std::string error;
  // The table is read over the embedded bytes between the two symbols, and its length is their
  // pointer difference.
  auto table = AssetTable::view(kernwell_assets, static_cast<size_t>(kernwell_assets_end - kernwell_assets), &error);
  if (!table) throw std::runtime_error(error);
  app.assets = *table;

  std::string data = app.folders.data.string(), cache = app.folders.cache.string();
  // Page storage and cache go under the resolved folders. The context keeps the manager, so the
  // local reference is released.
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new("base-data-directory", data.c_str(),
                                                                      "base-cache-directory", cache.c_str(), nullptr);
  app.context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(app.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (app.options.automation) {
    webkit_web_context_set_automation_allowed(app.context, TRUE);
    g_signal_connect(app.context, "automation-started", G_CALLBACK(on_automation_started), &app);
  }
  register_scheme(app);
  register_page_commands(app);
  start_updater(app);

  app.content = webkit_user_content_manager_new();
  // The channel script goes only into the top frame and the bridge into every frame; both are
  // injected at document start, before any page script runs.
  add_script(app.content, embedded_text(kernwell_channel, kernwell_channel_end), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME);
  add_script(app.content, embedded_text(kernwell_bridge, kernwell_bridge_end), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES);
  add_channel_scripts(app);

  create_window(app);
}

}  // namespace
}  // namespace kernwell

int main(int argc, char** argv) {
  using namespace kernwell;
  // It is static so that the App outlives gtk_main and stays valid for every callback and signal
  // handler that was given its address.
  static App app;
  try {
    // Options and folders are resolved before GTK starts, so --version and --help work without a
    // display.
    app.options = parse(argc, argv);
    app.folders = resolve_folders(app.options);
    g_set_prgname("kernwell");  // the window class the desktop entry names (StartupWMClass)
    if (!gtk_init_check(&argc, &argv)) throw std::runtime_error("no display to open the window on");
    gtk_window_set_default_icon_name("kernwell");
    setup(app);
  } catch (const std::exception& e) {
    std::cerr << "kernwell couldn't start: " << e.what() << "\n";
    return 1;
  }
  // A polite stop from the system closes the window as a person would; a
  // second one while the pages keep their work closes it at once.
  for (int sig : {SIGTERM, SIGINT, SIGHUP})
    g_unix_signal_add(sig, +[](gpointer data) -> gboolean {
      // Returning G_SOURCE_CONTINUE keeps the handler installed, so a second signal reaches
      // close_window again.
      close_window(*static_cast<App*>(data));
      return G_SOURCE_CONTINUE;
    }, &app);
  gtk_main();
  // After the run loop ends, the window state is saved once, then each at-exit hook runs in the
  // order it was added.
  save_state_now(app);
  for (auto& run : app.at_exit) run(app);
  return 0;
}
