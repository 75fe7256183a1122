/*
 * Builds the application's single window around a WebKit view, keeps its remembered geometry up to
 * date, records the person's input, and runs the close sequence. Size, position and state events
 * update app.state and restart a 600 ms timer, so a burst of changes is written once by
 * save_state_now; the destroy handler writes it one last time. A close request goes through
 * app.closing: either the page is asked to flush its tabs, with a timer bounding the wait, or the
 * window closes at once. Whichever of the page's answer and the timer comes first settles it, and
 * close_now then destroys the window, whose destroy handler ends the main loop.
 */
#include <vector>

#include "app_config.h"
#include "../core/embedded.h"
#include "app.h"
#include "start_probe.h"

namespace kernwell {

namespace {

// Collects the work area of each monitor, the part not taken by panels, as the Rects
// fit_to_monitors checks the remembered position against; with no default display the list is
// empty.
std::vector<Rect> work_areas() {
  std::vector<Rect> areas;
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return areas;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle r;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &r);
    areas.push_back({r.x, r.y, r.width, r.height});
  }
  // The primary monitor first: a lost window is brought back there.
  if (GdkMonitor* primary = gdk_display_get_primary_monitor(display)) {
    GdkRectangle r;
    gdk_monitor_get_workarea(primary, &r);
    areas.insert(areas.begin(), {r.x, r.y, r.width, r.height});
  }
  return areas;
}

// Clears save_timer before saving so save_state_now does not try to remove the source that is
// firing; G_SOURCE_REMOVE makes it run once.
gboolean save_later(gpointer data) {
  App& app = *static_cast<App*>(data);
  app.save_timer = 0;
  save_state_now(app);
  return G_SOURCE_REMOVE;
}

// Each change restarts the 600 ms countdown: a drag that sends fifty configure events writes the
// state once, 600 ms after the last one.
void changed(App& app) {
  if (app.save_timer) g_source_remove(app.save_timer);
  app.save_timer = g_timeout_add(600, save_later, &app);
}

// Size and position are taken only while neither maximized nor fullscreen, so the remembered
// geometry stays the restored one; FALSE lets other handlers still see the event.
gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  App& app = *static_cast<App*>(data);
  if (!app.state.maximized && !app.state.fullscreen) {
    int w, h, x, y;
    gtk_window_get_size(app.window, &w, &h);
    gtk_window_get_position(app.window, &x, &y);
    app.state.width = w;
    app.state.height = h;
    app.state.x = x;
    app.state.y = y;
    changed(app);
  }
  return FALSE;
}

// The masks turn the new window-state bits into the two booleans; a change of either one schedules
// a save.
gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  App& app = *static_cast<App*>(data);
  app.state.maximized = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
  app.state.fullscreen = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
  changed(app);
  return FALSE;
}

// The person's own input in the window: what lets a page open a link outside.
gboolean on_press(GtkWidget*, GdkEvent*, gpointer data) {
  // Reads only data, which is why on_key and on_touch can call it with null widget and event.
  static_cast<App*>(data)->activation.note_input(UserActivation::Clock::now());
  return FALSE;
}

// Pressing a modifier alone or Escape does not count as the person's input.
gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
  if (!event->is_modifier && event->keyval != GDK_KEY_Escape) on_press(nullptr, nullptr, data);
  return FALSE;
}

// Only the end of a touch counts, so a swipe notes input once rather than on every move.
gboolean on_touch(GtkWidget*, GdkEventTouch* event, gpointer data) {
  if (event->type == GDK_TOUCH_END) on_press(nullptr, nullptr, data);
  return FALSE;
}

// Whatever the reason the web process ended, the view reloads its page instead of staying blank.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  webkit_web_view_reload(view);
}

// Walks every feature this WebKit knows and enables each whose identifier is in ids; an id this
// WebKit lacks is skipped without any error.
void switch_on(WebKitSettings* settings, std::initializer_list<const char*> ids) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* f = webkit_feature_list_get(features, i);
    for (const char* id : ids)
      if (g_strcmp0(webkit_feature_get_identifier(f), id) == 0) webkit_settings_set_feature_enabled(settings, f, TRUE);
  }
  webkit_feature_list_unref(features);
}

// The tab shell keeps every tab's work; any other top page has nothing to
// keep. Answers when that is done, whatever the outcome.
constexpr const char* kKeepEverything =
    "const tabs = window.PimTabs;"
    "if (!tabs || typeof tabs.flush !== 'function') return false;"
    "return Promise.resolve(tabs.flush()).then(() => true);";

// The keep timer is removed first so it cannot call pages_settled once the window is gone; with no
// window left, the main loop is ended directly.
void close_now(App& app) {
  if (app.keep_timer) {
    g_source_remove(app.keep_timer);
    app.keep_timer = 0;
  }
  // The destroy handler writes the window state and ends the event loop.
  if (app.window) gtk_widget_destroy(GTK_WIDGET(app.window));
  else gtk_main_quit();
}

// Both the page's answer and the keep timer end up here; Closing answers close only to the first
// of them, so the window is closed once.
void pages_settled(App& app) {
  if (app.closing.settled() == Closing::Step::close) close_now(app);
}

// The script's value is not used and an error is only freed: success and failure both settle the
// close.
void on_kept(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
    g_object_unref(value);
  if (error) g_error_free(error);  // a page that failed to keep its work does not keep the window open
  pages_settled(*static_cast<App*>(data));
}

}  // namespace

// at_once skips asking the pages. With no view there is nobody to ask, so the close is settled at
// once.
void close_window(App& app, bool at_once) {
  switch (app.closing.request(at_once)) {
    case Closing::Step::ask_pages:
      if (!app.view) return pages_settled(app);
      // Bounds the wait for the page: if it has not answered within kKeepBoundMs, the timer
      // settles the close instead.
      app.keep_timer = g_timeout_add(kKeepBoundMs, +[](gpointer data) -> gboolean {
        App& a = *static_cast<App*>(data);
        a.keep_timer = 0;
        pages_settled(a);
        return G_SOURCE_REMOVE;
      }, &app);
      // Runs the flush script in the page; on_kept receives its answer.
      webkit_web_view_call_async_javascript_function(app.view, kKeepEverything, -1, nullptr, nullptr, nullptr, nullptr,
                                                     on_kept, &app);
      return;
    case Closing::Step::close:
      return close_now(app);
    case Closing::Step::none:
      return;
  }
}

// Cancels a pending debounced save so the same state is not written twice.
void save_state_now(App& app) {
  if (app.save_timer) {
    g_source_remove(app.save_timer);
    app.save_timer = 0;
  }
  // Nothing else tracks decoration, so it is read from the window at save time.
  if (app.window) app.state.decorated = gtk_window_get_decorated(app.window);
  // A failed write is only reported on stderr; closing and running carry on.
  if (auto error = save_window_state(app.folders.config / kWindowStateFile, app.state))
    g_printerr("kernwell: %s\n", error->c_str());
}

void create_window(App& app) {
  // The remembered state is fitted to the current monitors' work areas before any of it is used.
  app.state = fit_to_monitors(load_window_state(app.folders.config / kWindowStateFile), work_areas());

  WebKitSettings* settings = webkit_settings_new();
  // Developer tools are on whenever KERNWELL_DEVTOOLS is set, whatever its value.
  webkit_settings_set_enable_developer_extras(settings, g_getenv("KERNWELL_DEVTOOLS") != nullptr);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Software rendering turns hardware acceleration off for the whole view.
  if (app.options.software_rendering)
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The Navigation API lets the navigation policy tell the top page's
  // navigations from its frames' (policies.cpp).
  switch_on(settings, {"StorageAPI", "StorageAPIEstimate", "NavigationAPI"});

  // The view shares the app's web context and user content manager; under automation it is marked
  // as controlled by a driver.
  app.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.context, "user-content-manager",
                                          app.content, "settings", settings, "is-controlled-by-automation",
                                          app.options.automation ? TRUE : FALSE, nullptr));
  // The view holds its own reference to the settings, so this one can be dropped.
  g_object_unref(settings);
  g_signal_connect(app.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &app);
  // Both press and release note input, as does every non-modifier key and each touch end.
  g_signal_connect(app.view, "button-press-event", G_CALLBACK(on_press), &app);
  g_signal_connect(app.view, "button-release-event", G_CALLBACK(on_press), &app);
  g_signal_connect(app.view, "key-press-event", G_CALLBACK(on_key), &app);
  g_signal_connect(app.view, "touch-event", G_CALLBACK(on_touch), &app);
  if (app.options.report_start) report_start(app.view);
  if (app.options.automation) {
    // A driver that ends its session closes the browsing context: the
    // application quits at once, since the driver ends the process right after.
    g_signal_connect(app.view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                       // true closes at once, without asking the pages to keep their work.
                       close_window(*static_cast<App*>(data), true);
                     }),
                     &app);
  }
  connect_page_policies(app);
  // The first page starts loading now: the web process starts while the
  // window is built and shown.
  if (!app.options.automation)
    webkit_web_view_load_uri(app.view, own_url(app.options.url.empty() ? config::kFirstPage : app.options.url).c_str());

  // The window title is the product name; the widget name "main" lets styles find it.
  app.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_widget_set_name(GTK_WIDGET(app.window), "main");
  gtk_window_set_title(app.window, config::kProductName);
  GdkGeometry hints{};
  hints.min_width = kMinWidth;
  hints.min_height = kMinHeight;
  // The minimum size holds even when a smaller remembered size is restored.
  gtk_window_set_geometry_hints(app.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(app.window, app.state.width, app.state.height);
  // The window is moved only when both coordinates were remembered; otherwise the window manager
  // places it.
  if (app.state.x && app.state.y) gtk_window_move(app.window, *app.state.x, *app.state.y);
  gtk_window_set_decorated(app.window, app.state.decorated);
  if (app.state.maximized) gtk_window_maximize(app.window);
  if (app.state.fullscreen) gtk_window_fullscreen(app.window);
  gtk_container_add(GTK_CONTAINER(app.window), GTK_WIDGET(app.view));
  g_signal_connect(app.window, "configure-event", G_CALLBACK(on_configure), &app);
  g_signal_connect(app.window, "window-state-event", G_CALLBACK(on_window_state), &app);
  // The close button: the pages keep their work before the window goes.
  g_signal_connect(app.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     close_window(*static_cast<App*>(data));
                     return TRUE;
                   }),
                   &app);
  // The pointers are cleared so close_now and save_state_now do not touch destroyed widgets
  // afterwards.
  g_signal_connect(app.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     App& app = *static_cast<App*>(data);
                     save_state_now(app);
                     app.window = nullptr;
                     app.view = nullptr;
                     gtk_main_quit();
                   }),
                   &app);

  // The window is shown at creation whatever was remembered: a hidden only
  // window could never be reached again.
  app.state.visible = true;
  gtk_widget_show_all(GTK_WIDGET(app.window));
  // Focus goes to the view so keys reach the page right away.
  gtk_widget_grab_focus(GTK_WIDGET(app.view));
}

}  // namespace kernwell
