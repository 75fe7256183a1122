// The GTK and WebKitGTK glue: the one window, its web view, the own scheme.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "../core/asset_table.h"
#include "../core/closing.h"
#include "../core/commands.h"
#include "../core/links.h"
#include "../core/window_state.h"

namespace kernwell {

struct Options {
  std::string url;                     // an own page to open first, instead of the tab shell
  std::filesystem::path data_dir;      // overrides the data, cache and configuration folders
  bool automation = false;             // driven by WebKitWebDriver
  bool software_rendering = false;
  bool report_start = false;           // print one line when the first page has loaded (benchmarks)
};

struct Incoming;

struct Folders {
  std::filesystem::path data, cache, config;
};

/// The world of the host's own scripts on the window's top page (the command
/// channel's other half, the navigation reports): page scripts cannot reach it.
inline constexpr const char* kHostWorld = "kernwell-host";

struct App {
  Options options;
  Folders folders;
  AssetTable assets;
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content = nullptr;
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  WindowState state;
  guint save_timer = 0;
  Closing closing;
  guint keep_timer = 0;  // the bound on the pages' keeping while closing
  CommandTable commands;
  ChannelKey channel_key = ChannelKey::random();
  /// Bodies of bytes on their way in pieces, by the id the channel gave each.
  std::map<std::string, std::shared_ptr<Incoming>> incoming;
  LinkRateLimiter links;
  UserActivation activation;
  /// Addresses the window's top page began to navigate to, as its own
  /// navigate events tell, with when (monotonic microseconds).
  std::deque<std::pair<std::string, gint64>> top_navigations;
  /// The own page the window's top page last showed.
  std::string shown_page;
  /// Run once the event loop has ended, before the process exits.
  std::vector<std::function<void(App&)>> at_exit;
};

Folders resolve_folders(const Options& options);

/// Serving rules for kernwell://localhost/...
void register_scheme(App& app);
/// The window "main", its remembered state and its web view.
void create_window(App& app);
/// Writes the remembered state now (on quit, and shortly after changes).
void save_state_now(App& app);
/// Closes the window, which quits the application: the close button, a quit,
/// a polite signal from the system and a restart into a new version all come
/// here. The tab shell first keeps every tab's work (within kKeepBoundMs); a
/// second request while it does, a page without the tab shell, or `at_once`
/// closes at once.
void close_window(App& app, bool at_once = false);
/// The four page commands: save_file, open_external, app_version, leave_fullscreen.
void register_page_commands(App& app);
/// The update commands, and the update loop when the build has an updater section.
void start_updater(App& app);
/// Answers a POST to /__cmd/<name> from the command channel.
void handle_command(App& app, WebKitURISchemeRequest* request, const std::string& name);
/// The channel's other half, in the host's world of the top page.
void add_channel_scripts(App& app);
/// Native boxes for alert and confirm; the navigation policy; new windows.
void connect_page_policies(App& app);

std::string own_url(const std::string& path);

/// Hands a web or mail link (or a phone link, with `phone`) to the system's
/// opener in its normalised form, once per real input of the person in the
/// window and a few a second at most; the message for people when it does not
/// open.
std::optional<std::string> open_link_outside(App& app, const std::string& url, bool phone = false);

/// Finishes a request of the own scheme with a status, a content type and a body.
void respond(WebKitURISchemeRequest* request, int status, const std::string& mime, GBytes* body);

}  // namespace kernwell
