// The GTK and WebKitGTK glue: the one window, its web view, the own scheme.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

#include "../core/asset_table.h"
#include "../core/window_state.h"

namespace kernwell {

struct Options {
  std::string url;                     // an own page to open first, instead of the tab shell
  std::filesystem::path data_dir;      // overrides the data, cache and configuration folders
  bool automation = false;             // driven by WebKitWebDriver
  bool software_rendering = false;
};

struct Folders {
  std::filesystem::path data, cache, config;
};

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
};

Folders resolve_folders(const Options& options);

/// Serving rules for kernwell://localhost/...
void register_scheme(App& app);
/// The window "main", its remembered state and its web view.
void create_window(App& app);
/// Writes the remembered state now (on quit, and shortly after changes).
void save_state_now(App& app);

std::string own_url(const std::string& path);

}  // namespace kernwell
