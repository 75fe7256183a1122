// What the window allows its pages: native boxes for alert and confirm, the
// navigation policy, and no new windows.
#include "app.h"
#include "app_config.h"

namespace kernwell {

namespace {

// The engine's navigation decisions do not say which frame navigates. The
// window's top page tells: a script in a world of its own, which the pages
// cannot reach, reports each of the top page's navigate events before the
// engine asks about that navigation. A navigation nobody reported is a
// frame's.
constexpr const char* kTopNavigation = "topNavigation";
constexpr const char* kTopNavigationScript = R"((() => {
  const nav = window.navigation;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const report = handlers && handlers.topNavigation;
  if (!nav || !report) return;
  nav.addEventListener('navigate', (event) => {
    if (!event.isTrusted) return;
    try {
      report.postMessage(String(event.destination.url));
    } catch (e) { /* nothing reported: treated as a frame's */ }
  });
})();)";
// A report is matched within this time, and only once.
constexpr gint64 kTopNavigationLifetimeUs = 2 * G_USEC_PER_SEC;
constexpr size_t kTopNavigationsKept = 16;

void forget_old_navigations(App& app, gint64 now) {
  auto& list = app.top_navigations;
  while (!list.empty() && (now - list.front().second > kTopNavigationLifetimeUs || list.size() > kTopNavigationsKept))
    list.pop_front();
}

void on_top_navigation(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  App& app = *static_cast<App*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* url = jsc_value_to_string(value);
  gint64 now = g_get_monotonic_time();
  app.top_navigations.emplace_back(url, now);
  g_free(url);
  forget_old_navigations(app, now);
}

/// True when the top page reported navigating to `url` just now; the report
/// is used up.
bool is_top_navigation(App& app, const std::string& url) {
  forget_old_navigations(app, g_get_monotonic_time());
  for (auto it = app.top_navigations.begin(); it != app.top_navigations.end(); ++it) {
    if (it->first != url) continue;
    app.top_navigations.erase(it);
    return true;
  }
  return false;
}

void on_box_response(GtkDialog* box, gint response, gpointer data) {
  auto* dialog = static_cast<WebKitScriptDialog*>(data);
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
  gtk_widget_destroy(GTK_WIDGET(box));
}

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  App& app = *static_cast<App*>(data);
  if (webkit_web_view_is_controlled_by_automation(view)) return FALSE;  // the driver answers it
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  GtkWidget* box = gtk_message_dialog_new(app.window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                          confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                          webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), "kernwell");
  webkit_script_dialog_ref(dialog);
  g_signal_connect(box, "response", G_CALLBACK(on_box_response), dialog);
  gtk_widget_show(box);
  return TRUE;
}

const char* request_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  App& app = *static_cast<App*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = request_uri(action);
  std::string url = uri ? uri : "";

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A link meant for a new window (target "_blank", or a click with Control
    // or Shift): web, mail and phone links the person clicked open outside.
    auto scheme = url_scheme(url);
    if (scheme && webkit_navigation_action_is_user_gesture(action) &&
        (*scheme == "http" || *scheme == "https" || *scheme == "mailto" || *scheme == "tel"))
      open_link_outside(app, url, true);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  Navigation policy = navigation_policy(url);
  if (policy == Navigation::allow && is_own_address(url)) return FALSE;
  // Only the person's own navigation of the top page opens outside; a frame's
  // never does, and neither does a script's on its own. An empty page, a
  // data: page or a blob loads in a frame, never in the top page. A failure
  // to open is ignored.
  bool top = policy != Navigation::cancel && is_top_navigation(app, url);
  Navigation decided = decide_navigation(url, top, webkit_navigation_action_is_user_gesture(action));
  if (decided == Navigation::allow) return FALSE;
  webkit_policy_decision_ignore(decision);
  if (decided == Navigation::open_outside) open_link_outside(app, url);
  return TRUE;
}

// The view's own load is the top page's. An address of no own page that got
// this far (a navigation no own page reported: one a foreign frame started
// with the person's click in it) is stopped before it commits when the engine
// tells its address in time; when it commits all the same, the window goes
// back to the own page it showed, so it is never left empty or foreign.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  App& app = *static_cast<App*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri) return;
  bool own = is_own_address(uri);
  if (event == WEBKIT_LOAD_STARTED && !own) webkit_web_view_stop_loading(view);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  if (own) {
    app.shown_page = uri;
    return;
  }
  g_idle_add(+[](gpointer data) -> gboolean {
    App& app = *static_cast<App*>(data);
    if (app.view) webkit_web_view_load_uri(app.view, (app.shown_page.empty() ? own_url(config::kFirstPage) : app.shown_page).c_str());
    return G_SOURCE_REMOVE;
  }, &app);
}

// The stopped load fails as cancelled: no error page replaces the app's.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError*, gpointer) {
  return uri && !is_own_address(uri) ? TRUE : FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  // window.open: no second window. A web or mail address goes to the browser.
  App& app = *static_cast<App*>(data);
  const char* uri = request_uri(action);
  if (uri && navigation_policy(uri) == Navigation::open_outside && webkit_navigation_action_is_user_gesture(action))
    open_link_outside(app, uri);
  return nullptr;
}

}  // namespace

void connect_page_policies(App& app) {
  webkit_user_content_manager_register_script_message_handler_in_world(app.content, kTopNavigation, kHostWorld);
  g_signal_connect(app.content, (std::string("script-message-received::") + kTopNavigation).c_str(),
                   G_CALLBACK(on_top_navigation), &app);
  WebKitUserScript* script = webkit_user_script_new_for_world(kTopNavigationScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kHostWorld,
                                                              nullptr, nullptr);
  webkit_user_content_manager_add_script(app.content, script);
  webkit_user_script_unref(script);
  g_signal_connect(app.view, "script-dialog", G_CALLBACK(on_script_dialog), &app);
  g_signal_connect(app.view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
  g_signal_connect(app.view, "create", G_CALLBACK(on_create), &app);
  g_signal_connect(app.view, "load-changed", G_CALLBACK(on_load_changed), &app);
  g_signal_connect(app.view, "load-failed", G_CALLBACK(on_load_failed), nullptr);
}

}  // namespace kernwell
