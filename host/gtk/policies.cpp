// What the window allows its pages: native boxes for alert and confirm, the
// navigation policy of the window's page, and no new windows.
#include "app.h"

namespace kernwell {

std::optional<std::string> open_link_outside(App& app, const std::string& url);

namespace {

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
      open_link_outside(app, url);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  switch (navigation_policy(url)) {
    case Navigation::allow:
      return FALSE;
    case Navigation::open_outside:
      webkit_policy_decision_ignore(decision);
      open_link_outside(app, url);  // a failure to open is ignored
      return TRUE;
    case Navigation::cancel:
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  return FALSE;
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
  g_signal_connect(app.view, "script-dialog", G_CALLBACK(on_script_dialog), &app);
  g_signal_connect(app.view, "decide-policy", G_CALLBACK(on_decide_policy), &app);
  g_signal_connect(app.view, "create", G_CALLBACK(on_create), &app);
}

}  // namespace kernwell
