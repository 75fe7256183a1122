// The command channel's GTK half: reading a command from a page's request,
// answering it, and the four page commands.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "../core/embedded.h"
#include "../core/files.h"
#include "app.h"
#include "app_config.h"

namespace kernwell {

namespace {

std::string own_origin() { return std::string(config::kScheme) + "://" + config::kHost; }

void answer(WebKitURISchemeRequest* request, const CommandResult& result) {
  GBytes* body = g_bytes_new(result.text.data(), result.text.size());
  respond(request, result.ok ? 200 : 400, result.ok ? "application/json" : "text/plain; charset=utf-8", body);
  g_bytes_unref(body);
}

// A request the host is working on. The host holds it by a toggle reference:
// the engine lets go of its own when the page abandons the request (an abort,
// a reload, the page going away), and the toggle then tells the command.
struct Held {
  WebKitURISchemeRequest* request;
  std::shared_ptr<Abandonment> abandonment;
};

void on_toggle(gpointer data, GObject*, gboolean is_last_ref) {
  if (is_last_ref) static_cast<Held*>(data)->abandonment->abandon();
}

Held* hold(WebKitURISchemeRequest* request, std::shared_ptr<Abandonment> abandonment) {
  auto* held = new Held{request, std::move(abandonment)};
  g_object_add_toggle_ref(G_OBJECT(request), on_toggle, held);
  return held;
}

// Answers (unless the page has gone) and lets go of the request.
void finish(Held* held, const CommandResult& result) {
  if (!held->abandonment->happened()) answer(held->request, result);
  g_object_remove_toggle_ref(G_OBJECT(held->request), on_toggle, held);
  delete held;
}

struct Pending {
  App* app;
  Held* held;
  GInputStream* body = nullptr;
  CommandCall call;
  size_t filled = 0;
  size_t expected = 0;
};

void dispatch(std::unique_ptr<Pending> p) {
  Held* held = p->held;
  if (p->body) g_object_unref(p->body);
  p->app->commands.dispatch(std::move(p->call), [held](CommandResult result) { finish(held, result); });
}

void fail_reading(Pending* p, const char* message) {
  if (p->body) g_object_unref(p->body);
  finish(p->held, CommandResult::error(message));
  delete p;
}

// The body is read in large pieces straight into the command's buffer, which
// holds the announced length and one byte more (so the end is seen at once):
// a page's file arrives with one copy, without a trip round the loop per 8 KiB.
constexpr size_t kReadPiece = 16 << 20;

void read_more(Pending* p);

void on_body_piece(GObject* source, GAsyncResult* result, gpointer data) {
  auto* p = static_cast<Pending*>(data);
  GError* error = nullptr;
  gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (error) g_error_free(error);
  if (n < 0) return fail_reading(p, "the command's body could not be read");
  // The page let go while its body was on the way: nothing more is done.
  if (p->call.abandonment->happened()) return fail_reading(p, "abandoned");
  p->filled += static_cast<size_t>(n);
  if (n == 0) {
    if (p->filled != p->expected) return fail_reading(p, "the command's body could not be read");
    p->call.body.resize(p->filled);
    return dispatch(std::unique_ptr<Pending>(p));
  }
  if (p->filled > p->expected) return fail_reading(p, "the command's body could not be read");
  read_more(p);
}

void read_more(Pending* p) {
  std::vector<uint8_t>& body = p->call.body;
  g_input_stream_read_async(p->body, body.data() + p->filled, std::min(body.size() - p->filled, kReadPiece),
                            G_PRIORITY_DEFAULT, nullptr, on_body_piece, p);
}

}  // namespace

void handle_command(App& app, WebKitURISchemeRequest* request, const std::string& name) {
  auto p = std::make_unique<Pending>();
  p->app = &app;
  p->call.name = name;
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, headers);
    const char *key, *value;
    while (soup_message_headers_iter_next(&it, &key, &value)) {
      std::string k(key);
      for (auto& c : k) c = static_cast<char>(g_ascii_tolower(c));
      p->call.headers[k] = value;
    }
  }
  Intake intake = admit_command(app.commands, app.channel_key, own_origin(), name, p->call.headers);
  if (intake.refused) return answer(request, CommandResult::error(*intake.refused));
  p->call.raw = p->call.header("content-type") == "application/octet-stream";
  p->held = hold(request, p->call.abandonment);
  p->expected = static_cast<size_t>(intake.length);
  if (p->expected == 0) return dispatch(std::move(p));
  // Asked only now: the body is the channel's own bytes or JSON text.
  p->body = webkit_uri_scheme_request_get_http_body(request);
  if (!p->body) return fail_reading(p.release(), "the command's body could not be read");
  p->call.body.resize(p->expected + 1);
  read_more(p.release());  // owned by the reads from here
}

void add_channel_scripts(App& app) {
  std::string text(embedded_text(kernwell_channel_world, kernwell_channel_world_end));
  text += "('" + app.channel_key.text() + "');";
  WebKitUserScript* script = webkit_user_script_new_for_world(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kHostWorld,
                                                              nullptr, nullptr);
  webkit_user_content_manager_add_script(app.content, script);
  webkit_user_script_unref(script);
}

namespace {

using nlohmann::json;

// One save, from the command to the written file: the Save dialog, if any,
// then the writing on a worker thread, whose answer comes back to the loop.
// When the page abandons it, whatever dialog is up closes and nothing is
// written.
struct Save {
  std::vector<uint8_t> bytes;
  Reply reply;
  std::shared_ptr<Abandonment> abandonment;
  GtkWindow* parent = nullptr;
  GtkFileChooserNative* dialog = nullptr;  // while the Save dialog is up
  GtkWidget* question = nullptr;           // while the person is asked about a read-only file
  std::string path;
  bool replace_read_only = false;
  std::optional<std::string> error;
  bool answered = false;

  void answer(CommandResult result) {
    if (answered) return;
    answered = true;
    reply(std::move(result));
  }
  void close_dialog() {
    if (dialog) {
      GtkFileChooserNative* d = dialog;
      dialog = nullptr;
      gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(d));
      g_object_unref(d);
    }
    if (question) {
      GtkWidget* q = question;
      question = nullptr;
      gtk_widget_destroy(q);
    }
  }
};

void connect_response(gpointer dialog, GCallback callback, const std::shared_ptr<Save>& save) {
  g_signal_connect_data(dialog, "response", callback, new std::shared_ptr<Save>(save),
                        [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Save>*>(d); }, GConnectFlags(0));
}

void write_file(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto& save = **static_cast<std::shared_ptr<Save>*>(data);
  if (auto failure = write_file_atomically(save.path, save.bytes, save.abandonment->flag(), save.replace_read_only)) {
    gchar* shown = g_filename_display_name(save.path.c_str());
    save.error = std::string("couldn't save ") + shown + ": " + *failure;
    g_free(shown);
  }
  g_task_return_boolean(task, TRUE);
}

void write_now(const std::shared_ptr<Save>& save) {
  GTask* task = g_task_new(nullptr, nullptr, +[](GObject*, GAsyncResult* result, gpointer) {
    auto& save = **static_cast<std::shared_ptr<Save>*>(g_task_get_task_data(G_TASK(result)));
    std::vector<uint8_t>().swap(save.bytes);
    if (save.error) return save.answer(CommandResult::error(*save.error));
    gchar* shown = g_filename_display_name(save.path.c_str());
    save.answer(CommandResult::value(json(std::string(shown)).dump()));
    g_free(shown);
  }, nullptr);
  g_task_set_task_data(task, new std::shared_ptr<Save>(save), [](gpointer d) { delete static_cast<std::shared_ptr<Save>*>(d); });
  g_task_run_in_thread(task, write_file);
  g_object_unref(task);
}

void on_read_only_response(GtkDialog* box, gint response, gpointer data) {
  std::shared_ptr<Save> save = *static_cast<std::shared_ptr<Save>*>(data);
  if (save->question != GTK_WIDGET(box)) return;
  save->close_dialog();
  if (response != GTK_RESPONSE_ACCEPT) return save->answer(CommandResult::value("null"));
  save->replace_read_only = true;
  write_now(save);
}

// A read-only file is replaced only when the person says so, in a question
// of its own after the Save dialog's.
void ask_about_read_only(const std::shared_ptr<Save>& save) {
  gchar* name = g_filename_display_basename(save->path.c_str());
  GtkWidget* box = gtk_message_dialog_new(save->parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "\u201c%s\u201d is read-only.", name);
  g_free(name);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(box), "Replace it anyway? The new file stays read-only.");
  gtk_dialog_add_buttons(GTK_DIALOG(box), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
  gtk_window_set_title(GTK_WINDOW(box), "kernwell");
  save->question = box;
  connect_response(box, G_CALLBACK(on_read_only_response), save);
  gtk_widget_show(box);
}

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::shared_ptr<Save> save = *static_cast<std::shared_ptr<Save>*>(data);
  if (save->dialog != GTK_FILE_CHOOSER_NATIVE(dialog)) return;
  gchar* file = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr;
  save->close_dialog();
  // The person closed the dialog: nothing is written.
  if (!file) return save->answer(CommandResult::value("null"));
  std::filesystem::path chosen(file);
  g_free(file);
  // The folder chosen may allow shorter names than the one the dialog opened in.
  std::string name = chosen.filename().string();
  size_t limit = folder_name_limit(chosen.parent_path().string());
  if (name.size() > limit) chosen.replace_filename(fit_file_name(name, limit));
  save->path = chosen.string();
  struct stat there {};
  if (::stat(save->path.c_str(), &there) == 0 && S_ISREG(there.st_mode) && is_read_only(there))
    return ask_about_read_only(save);
  write_now(save);
}

void save_file(App& app, CommandCall call, Reply reply) {
  if (!call.raw) return reply(CommandResult::error("save_file takes the file's bytes"));
  std::optional<std::string> header = call.has_header("x-filename") ? std::optional(call.header("x-filename")) : std::nullopt;
  auto save = std::make_shared<Save>();
  save->parent = app.window;
  save->bytes = std::move(call.body);
  save->reply = std::move(reply);
  save->abandonment = call.abandonment;
  save->abandonment->on_abandon([weak = std::weak_ptr<Save>(save)] {
    if (auto s = weak.lock()) {
      s->close_dialog();
      s->answer(CommandResult::error("abandoned"));
    }
  });
  if (const char* folder = g_getenv("KERNWELL_SAVE_DIR")) {
    save->path = (std::filesystem::path(folder) / clean_file_name(header, folder_name_limit(folder))).string();
    return write_now(save);
  }
  // The dialog suggests a name that fits the folder it opens in.
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads && !g_file_test(downloads, G_FILE_TEST_IS_DIR)) downloads = nullptr;
  std::string name = clean_file_name(header, downloads ? folder_name_limit(downloads) : 255);

  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, app.window, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (downloads) gtk_file_chooser_set_current_folder(chooser, downloads);
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  if (auto ext = file_extension(name); ext && g_utf8_validate(ext->c_str(), -1, nullptr)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, ext->c_str());
    gtk_file_filter_add_pattern(filter, ("*." + *ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  save->dialog = dialog;
  connect_response(dialog, G_CALLBACK(on_save_response), save);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

std::optional<std::string> open_link_outside(App& app, const std::string& url, bool phone) {
  ExternalLink link = normalize_external_link(url, phone);
  if (!link.ok) return link.text;
  if (!app.activation.consume(UserActivation::Clock::now()))
    return std::string("kernwell opens a link outside only when you click it");
  if (!app.links.admit(LinkRateLimiter::Clock::now())) return std::string("kernwell opens only a few links a second");
  GError* error = nullptr;
  if (gtk_show_uri_on_window(app.window, link.text.c_str(), GDK_CURRENT_TIME, &error)) return std::nullopt;
  std::string text = error ? error->message : "the link couldn't be opened";
  if (error) g_error_free(error);
  return text;
}

void register_page_commands(App& app) {
  app.commands.add("app_version", [](const CommandCall&, Reply reply) {
    reply(CommandResult::value(json(config::kVersion).dump()));
  });
  app.commands.add("save_file", [&app](CommandCall call, Reply reply) { save_file(app, std::move(call), std::move(reply)); },
                   Body::bytes);
  app.commands.add("open_external", [&app](const CommandCall& call, Reply reply) {
    json args = call.raw ? json() : json::parse(call.body.begin(), call.body.end(), nullptr, false);
    if (!args.is_object() || !args.contains("url") || !args["url"].is_string())
      return reply(CommandResult::error("not a link"));
    if (auto failure = open_link_outside(app, args["url"].get<std::string>())) return reply(CommandResult::error(*failure));
    reply(CommandResult::value("null"));
  }, Body::json);
  app.commands.add("leave_fullscreen", [&app](const CommandCall&, Reply reply) {
    if (!app.window || !app.state.fullscreen) return reply(CommandResult::value("false"));
    gtk_window_unfullscreen(app.window);
    reply(CommandResult::value("true"));
  });
}

}  // namespace kernwell
