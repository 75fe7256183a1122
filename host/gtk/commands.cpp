// The command channel's GTK half: reading a command from a page's request,
// answering it, and the four page commands.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>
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

void release(Held* held) {
  g_object_remove_toggle_ref(G_OBJECT(held->request), on_toggle, held);
  delete held;
}

// Answers (unless the page has gone) and lets go of the request.
void finish(Held* held, const CommandResult& result) {
  if (!held->abandonment->happened()) answer(held->request, result);
  release(held);
}

// Tells the channel its piece was taken: the next one may come.
void take_piece(Held* held) {
  if (!held->abandonment->happened()) {
    GBytes* none = g_bytes_new_static("", 0);
    respond(held->request, kPieceTaken, "application/json", none);
    g_bytes_unref(none);
  }
  release(held);
}

// How many pieces wait for the command at most, and how long it waits for
// the next one before it gives the body up.
constexpr size_t kPiecesWaiting = 8;
constexpr std::chrono::seconds kPiecePatience{60};
// How long a command's answer that no request has fetched yet is kept.
constexpr guint kAnswerKeptSeconds = 60;

}  // namespace

// A body of bytes on its way in pieces: the queue its command takes from, and
// the one request of the page's it holds, waiting for room in the queue or
// (the last piece's) for the command's answer.
struct Incoming {
  App* app = nullptr;
  std::string id;
  std::shared_ptr<PieceQueue> queue;
  std::shared_ptr<Abandonment> abandonment;
  uint64_t next = 0;       // where the next piece begins
  bool reading = false;    // a piece's request is being read
  Held* holding = nullptr;
  std::vector<uint8_t> waiting;  // the piece of `holding` while it waits for room
  bool waiting_for_room = false;
  bool holding_last = false;
  std::optional<CommandResult> answer;
  guint forget_timer = 0;
};

namespace {

void forget(const std::shared_ptr<Incoming>& in) {
  if (in->forget_timer) g_source_remove(in->forget_timer);
  in->forget_timer = 0;
  in->queue->stop();
  auto it = in->app->incoming.find(in->id);
  if (it != in->app->incoming.end() && it->second == in) in->app->incoming.erase(it);
}

// The command has answered: the request held gets the answer, or the next
// piece's request does (the page sends one as soon as its last one is taken).
void settle(const std::shared_ptr<Incoming>& in, const CommandResult& result) {
  if (in->answer) return;
  in->answer = result;
  in->queue->stop();
  std::vector<uint8_t>().swap(in->waiting);
  if (Held* held = std::exchange(in->holding, nullptr)) {
    finish(held, result);
    return forget(in);
  }
  if (in->reading) return;  // the request being read takes it
  auto* weak = new std::weak_ptr<Incoming>(in);
  in->forget_timer = g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, kAnswerKeptSeconds, +[](gpointer data) -> gboolean {
    if (auto in = static_cast<std::weak_ptr<Incoming>*>(data)->lock()) {
      in->forget_timer = 0;
      forget(in);
    }
    return G_SOURCE_REMOVE;
  }, weak, [](gpointer data) { delete static_cast<std::weak_ptr<Incoming>*>(data); });
}

// Hands the held request's piece to the queue when there is room.
void offer_waiting(const std::shared_ptr<Incoming>& in) {
  if (!in->holding || !in->waiting_for_room) return;
  if (!in->queue->offer(in->waiting)) return;
  in->waiting_for_room = false;
  if (!in->holding_last) take_piece(std::exchange(in->holding, nullptr));
}

// A piece has been read: into the queue, or waiting for room in it.
void deliver(const std::shared_ptr<Incoming>& in, Held* held, std::vector<uint8_t> piece, bool last) {
  in->reading = false;
  if (in->answer) {
    finish(held, *in->answer);
    return forget(in);
  }
  in->holding = held;
  in->holding_last = last;
  in->waiting = std::move(piece);
  in->waiting_for_room = true;
  offer_waiting(in);
}

std::shared_ptr<Incoming> start_incoming(App& app, const Piece& piece, std::shared_ptr<Abandonment> abandonment) {
  auto in = std::make_shared<Incoming>();
  in->app = &app;
  in->id = piece.body;
  in->queue = std::make_shared<PieceQueue>(piece.total, kPiecesWaiting);
  in->abandonment = std::move(abandonment);
  std::weak_ptr<Incoming> weak = in;
  // Each piece taken makes room: back on the event loop, a waiting piece goes in.
  in->queue->on_taken([weak] {
    auto* data = new std::weak_ptr<Incoming>(weak);
    g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer d) -> gboolean {
      if (auto in = static_cast<std::weak_ptr<Incoming>*>(d)->lock()) offer_waiting(in);
      return G_SOURCE_REMOVE;
    }, data, [](gpointer d) { delete static_cast<std::weak_ptr<Incoming>*>(d); });
  });
  // The page let go: the command is told through the same abandonment.
  in->abandonment->on_abandon([weak] {
    if (auto in = weak.lock()) {
      if (Held* held = std::exchange(in->holding, nullptr)) release(held);
      forget(in);
    }
  });
  app.incoming[in->id] = in;
  return in;
}

struct Pending {
  App* app;
  Held* held;
  GInputStream* body = nullptr;
  CommandCall call;
  std::optional<Piece> piece;
  std::shared_ptr<Incoming> incoming;  // a later piece's body
  size_t filled = 0;
  size_t expected = 0;
};

void dispatch(std::unique_ptr<Pending> p) {
  Held* held = p->held;
  if (p->body) g_object_unref(p->body);
  p->body = nullptr;
  if (!p->piece) {
    p->app->commands.dispatch(std::move(p->call), [held](CommandResult result) { finish(held, result); });
    return;
  }
  const Piece& piece = *p->piece;
  const bool last = piece.offset + p->expected == piece.total;
  std::vector<uint8_t> bytes = std::move(p->call.body);
  if (!piece.first()) return deliver(p->incoming, held, std::move(bytes), last);
  // The first piece starts the command, which reads the rest as it comes.
  std::shared_ptr<Incoming> in = start_incoming(*p->app, piece, p->call.abandonment);
  in->next = p->expected;
  in->reading = true;
  p->call.pieces = in->queue;
  std::weak_ptr<Incoming> weak = in;
  p->app->commands.dispatch(std::move(p->call), [weak](CommandResult result) {
    if (auto in = weak.lock()) settle(in, result);
  });
  deliver(in, held, std::move(bytes), last);
}

void fail_reading(Pending* p, const char* message) {
  if (p->body) g_object_unref(p->body);
  if (p->incoming) {
    // The body can't be whole any more: its command finishes nothing.
    p->incoming->reading = false;
    p->incoming->queue->stop();
  }
  finish(p->held, CommandResult::error(message));
  delete p;
}

// The body is read in large pieces straight into the command's buffer, which
// holds the announced length and one byte more (so the end is seen at once):
// a page's bytes arrive with one copy, without a trip round the loop per 8 KiB.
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
  p->piece = intake.piece;
  if (p->piece) {
    const Piece& piece = *p->piece;
    auto it = app.incoming.find(piece.body);
    if (piece.first() == (it != app.incoming.end()))
      return answer(request, CommandResult::error("the command's body could not be read"));
    if (!piece.first()) {
      std::shared_ptr<Incoming> in = it->second;
      // The command has its answer already: this request takes it, unread.
      if (in->answer) {
        answer(request, *in->answer);
        return forget(in);
      }
      // No bytes before the end: the page gave the body up.
      if (intake.length == 0 && piece.offset != piece.total) {
        answer(request, CommandResult::error("abandoned"));
        return in->abandonment->abandon();
      }
      // Pieces come one after the other, each where the last one ended, of the same body.
      if (in->reading || in->holding || piece.offset != in->next || piece.total != in->queue->total())
        return answer(request, CommandResult::error("the command's body could not be read"));
      p->incoming = in;
      p->call.abandonment = in->abandonment;
      in->reading = true;
      in->next = piece.offset + intake.length;
      p->held = hold(request, in->abandonment);
    }
  }
  if (!p->held) p->held = hold(request, p->call.abandonment);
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
  std::shared_ptr<PieceQueue> pieces;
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

// Writes the pieces as they come into the file, and puts it in place once
// the last one is written; a body the page gives up, or stops sending,
// leaves nothing.
std::optional<std::string> write_pieces(Save& save) {
  AtomicFile file;
  if (auto failure = file.open(save.path, save.replace_read_only)) return failure;
  std::vector<uint8_t> piece;
  for (;;) {
    switch (save.pieces->take(piece, kPiecePatience)) {
      case PieceQueue::Take::piece:
        if (auto failure = file.write(piece.data(), piece.size())) return failure;
        continue;
      case PieceQueue::Take::end:
        return file.commit(save.abandonment->flag());
      case PieceQueue::Take::stopped:
        return std::string(std::strerror(ECANCELED));
      case PieceQueue::Take::stalled:
        return std::string("the page stopped handing over the file");
    }
  }
}

void write_file(GTask* task, gpointer, gpointer data, GCancellable*) {
  auto& save = **static_cast<std::shared_ptr<Save>*>(data);
  if (auto failure = write_pieces(save)) {
    gchar* shown = g_filename_display_name(save.path.c_str());
    save.error = std::string("couldn't save ") + shown + ": " + *failure;
    g_free(shown);
  }
  g_task_return_boolean(task, TRUE);
}

void write_now(const std::shared_ptr<Save>& save) {
  GTask* task = g_task_new(nullptr, nullptr, +[](GObject*, GAsyncResult* result, gpointer) {
    auto& save = **static_cast<std::shared_ptr<Save>*>(g_task_get_task_data(G_TASK(result)));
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
  if (!call.raw || !call.pieces) return reply(CommandResult::error("save_file takes the file's bytes"));
  std::optional<std::string> header = call.has_header("x-filename") ? std::optional(call.header("x-filename")) : std::nullopt;
  auto save = std::make_shared<Save>();
  save->parent = app.window;
  save->pieces = call.pieces;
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
