// The command channel's GTK half: reading a command from a page's request,
// answering it, and the four page commands.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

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

struct Pending {
  App* app;
  WebKitURISchemeRequest* request;
  GInputStream* body = nullptr;
  CommandCall call;
  size_t filled = 0;
};

void dispatch(std::unique_ptr<Pending> p) {
  WebKitURISchemeRequest* request = p->request;
  if (p->body) g_object_unref(p->body);
  p->app->commands.dispatch(std::move(p->call), [request](CommandResult result) {
    answer(request, result);
    g_object_unref(request);
  });
}

// The body is read in large pieces straight into the command's buffer: a
// page's file arrives with one copy, without a trip round the loop per 8 KiB.
constexpr size_t kReadPiece = 16 << 20;
constexpr size_t kSmallestBuffer = 64 << 10;

void read_more(Pending* p);

void on_body_piece(GObject* source, GAsyncResult* result, gpointer data) {
  auto* p = static_cast<Pending*>(data);
  GError* error = nullptr;
  gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
  if (n < 0) {
    answer(p->request, CommandResult::error("the command's body could not be read"));
    g_error_free(error);
    g_object_unref(p->body);
    g_object_unref(p->request);
    delete p;
    return;
  }
  p->filled += static_cast<size_t>(n);
  if (n == 0) {
    p->call.body.resize(p->filled);
    return dispatch(std::unique_ptr<Pending>(p));
  }
  read_more(p);
}

void read_more(Pending* p) {
  // The buffer holds the announced length and one byte more; it grows only
  // when a body turns out longer, so a small command never costs a large one.
  std::vector<uint8_t>& body = p->call.body;
  if (p->filled == body.size()) body.resize(std::max(body.size() * 2, kSmallestBuffer));
  g_input_stream_read_async(p->body, body.data() + p->filled, std::min(body.size() - p->filled, kReadPiece),
                            G_PRIORITY_DEFAULT, nullptr, on_body_piece, p);
}

}  // namespace

void handle_command(App& app, WebKitURISchemeRequest* request, const std::string& name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  auto header = [&](const char* key) -> std::optional<std::string> {
    const char* v = headers ? soup_message_headers_get_one(headers, key) : nullptr;
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  if (!is_own_sender(header("Origin"), header("Referer"), own_origin()))
    return answer(request, CommandResult::error("kernwell takes commands only from its own pages"));
  if (!app.commands.has(name)) return answer(request, CommandResult::error("unknown command " + name));

  auto p = std::make_unique<Pending>();
  p->app = &app;
  p->request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  p->call.name = name;
  if (headers) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, headers);
    const char *key, *value;
    while (soup_message_headers_iter_next(&it, &key, &value)) {
      std::string k(key);
      for (auto& c : k) c = static_cast<char>(g_ascii_tolower(c));
      p->call.headers[k] = value;
    }
  }
  std::string type = p->call.header("content-type");
  p->call.raw = type.rfind("application/json", 0) != 0;
  p->body = webkit_uri_scheme_request_get_http_body(request);
  if (!p->body) return dispatch(std::move(p));
  size_t expected = std::strtoull(p->call.header("content-length").c_str(), nullptr, 10);
  p->call.body.resize(std::min<size_t>(expected, size_t{1} << 31) + 1);  // one more byte: the end is seen at once
  read_more(p.release());  // owned by the reads from here
}

namespace {

using nlohmann::json;

// Writing a file happens on a worker thread; its answer comes back to the loop.
struct SaveJob {
  std::string path;
  std::vector<uint8_t> bytes;
  Reply reply;
  std::optional<std::string> error;
};

void write_file(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto* job = static_cast<SaveJob*>(data);
  if (auto failure = write_file_atomically(job->path, job->bytes)) {
    gchar* shown = g_filename_display_name(job->path.c_str());
    job->error = std::string("couldn't save ") + shown + ": " + *failure;
    g_free(shown);
  }
  g_task_return_boolean(task, TRUE);
}

void save_to(const std::string& path, std::vector<uint8_t> bytes, Reply reply) {
  auto* job = new SaveJob{path, std::move(bytes), std::move(reply), std::nullopt};
  GTask* task = g_task_new(nullptr, nullptr, +[](GObject*, GAsyncResult* result, gpointer) {
    auto* job = static_cast<SaveJob*>(g_task_get_task_data(G_TASK(result)));
    if (job->error) {
      job->reply(CommandResult::error(*job->error));
    } else {
      gchar* shown = g_filename_display_name(job->path.c_str());
      job->reply(CommandResult::value(json(std::string(shown)).dump()));
      g_free(shown);
    }
  }, nullptr);
  g_task_set_task_data(task, job, [](gpointer d) { delete static_cast<SaveJob*>(d); });
  g_task_run_in_thread(task, write_file);
  g_object_unref(task);
}

struct DialogJob {
  GtkFileChooserNative* dialog;
  std::vector<uint8_t> bytes;
  Reply reply;
};

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<DialogJob> job(static_cast<DialogJob*>(data));
  if (response == GTK_RESPONSE_ACCEPT) {
    gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
    if (file) {
      save_to(file, std::move(job->bytes), std::move(job->reply));
      g_free(file);
    } else {
      job->reply(CommandResult::value("null"));
    }
  } else {
    job->reply(CommandResult::value("null"));  // the person closed the dialog: nothing is written
  }
  g_object_unref(dialog);
}

void save_file(App& app, CommandCall call, Reply reply) {
  if (!call.raw) return reply(CommandResult::error("save_file takes the file's bytes"));
  std::string name = clean_file_name(call.has_header("x-filename") ? std::optional(call.header("x-filename")) : std::nullopt);
  if (const char* folder = g_getenv("KERNWELL_SAVE_DIR"))
    return save_to((std::filesystem::path(folder) / name).string(), std::move(call.body), std::move(reply));

  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, app.window, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
    if (g_file_test(downloads, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, downloads);
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  if (auto ext = file_extension(name); ext && g_utf8_validate(ext->c_str(), -1, nullptr)) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, ext->c_str());
    gtk_file_filter_add_pattern(filter, ("*." + *ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  auto* job = new DialogJob{dialog, std::move(call.body), std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_save_response), job);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

std::optional<std::string> open_link_outside(App& app, const std::string& url, bool phone) {
  ExternalLink link = normalize_external_link(url, phone);
  if (!link.ok) return link.text;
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
  app.commands.add("save_file", [&app](CommandCall call, Reply reply) { save_file(app, std::move(call), std::move(reply)); });
  app.commands.add("open_external", [&app](const CommandCall& call, Reply reply) {
    json args = call.raw ? json() : json::parse(call.body.begin(), call.body.end(), nullptr, false);
    if (!args.is_object() || !args.contains("url") || !args["url"].is_string())
      return reply(CommandResult::error("not a link"));
    if (auto failure = open_link_outside(app, args["url"].get<std::string>())) return reply(CommandResult::error(*failure));
    reply(CommandResult::value("null"));
  });
  app.commands.add("leave_fullscreen", [&app](const CommandCall&, Reply reply) {
    if (!app.window || !app.state.fullscreen) return reply(CommandResult::value("false"));
    gtk_window_unfullscreen(app.window);
    reply(CommandResult::value("true"));
  });
}

}  // namespace kernwell
