// `--report-start`: one line on standard output once the first page has
// loaded, together with the first frame it shows (the tab shell's home). The
// start benchmark reads it, from the application and from a bare window alike.
#pragma once

#include <webkit2/webkit2.h>

namespace kernwell {

inline constexpr const char* kStartLine = "kernwell: first page loaded\n";

namespace start_probe {

// Resolves once the page's first frame has loaded (or after ten seconds
// without one), looking once every 10 ms in a world of its own.
inline constexpr const char* kWaitForFirstFrame = R"(
  return new Promise((done) => {
    const until = Date.now() + 10000;
    const look = () => {
      const frame = document.querySelector('iframe');
      let ready = false;
      try {
        const d = frame && frame.contentDocument;
        ready = !!d && d.readyState === 'complete' && d.URL !== 'about:blank';
      } catch (e) {
        ready = true;
      }
      if (ready || Date.now() > until) done(ready);
      else setTimeout(look, 10);
    };
    look();
  });)";

inline void on_frame_ready(GObject* view, GAsyncResult* result, gpointer) {
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
    g_object_unref(value);
  g_print("%s", kStartLine);
}

inline void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), nullptr);
  webkit_web_view_call_async_javascript_function(view, kWaitForFirstFrame, -1, nullptr, "kernwell-start", nullptr, nullptr,
                                                 on_frame_ready, nullptr);
}

}  // namespace start_probe

/// Prints the start line when the view's first page and its first frame have loaded.
inline void report_start(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(start_probe::on_load_changed), nullptr);
}

}  // namespace kernwell
