// The command channel's portable half: which senders may call, the table of
// named commands, and the rules of the file and link commands.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pieces.h"

namespace kernwell {

/// Tells whoever still works on a command that the page no longer waits for
/// its answer (it aborted the request, or went away). Marked on the event
/// loop; read from any thread.
class Abandonment {
 public:
  bool happened() const { return flag_.load(std::memory_order_acquire); }
  const std::atomic<bool>* flag() const { return &flag_; }
  /// Runs `hook` (on the event loop) when the page lets go; at once when it already has.
  void on_abandon(std::function<void()> hook);
  void abandon();

 private:
  std::atomic<bool> flag_{false};
  std::vector<std::function<void()>> hooks_;
};

/// One command as it arrived: its name, its body (JSON text or raw bytes) and
/// its request headers (names in lower case).
struct CommandCall {
  std::string name;
  std::vector<uint8_t> body;
  bool raw = false;  // the body is the page's bytes, not JSON arguments
  std::map<std::string, std::string> headers;
  std::shared_ptr<Abandonment> abandonment = std::make_shared<Abandonment>();
  /// A command that takes bytes reads them from here, as they arrive.
  std::shared_ptr<PieceQueue> pieces;
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const { return headers.count(name) > 0; }
};

/// What a command takes as its request body.
enum class Body {
  none,   // nothing: a body is refused unread
  json,   // JSON arguments, at most kJsonBodyLimit bytes
  bytes,  // a file's bytes, at most kFileBodyLimit, in pieces of at most kPieceLimit
};

/// The largest file a page may hand over: the largest package the updater takes.
inline constexpr uint64_t kFileBodyLimit = uint64_t{1} << 30;
inline constexpr uint64_t kJsonBodyLimit = 64 << 10;

/// Request headers only the command channel's own script sets (a page's own
/// headers of these names are dropped on the way): its key, and the length
/// of the body it built.
inline constexpr const char* kChannelKeyHeader = "x-kernwell-channel";
inline constexpr const char* kBodyLengthHeader = "x-kernwell-length";

/// A body of bytes comes in pieces, one request each, in order: these
/// headers (the channel's own too) name the body (32 hexadecimal digits the
/// channel makes), where the piece begins in it, and the whole body's
/// length. The request of the first piece starts the command; the request of
/// the last one is answered with the command's answer, the others when the
/// piece is taken (kPieceTaken), or with the answer when the command has
/// one already. A piece of no bytes before the end gives the body up.
inline constexpr const char* kBodyIdHeader = "x-kernwell-body";
inline constexpr const char* kPieceOffsetHeader = "x-kernwell-offset";
inline constexpr const char* kBodyTotalHeader = "x-kernwell-total";
inline constexpr uint64_t kPieceLimit = 16 << 20;
inline constexpr int kPieceTaken = 202;

struct Piece {
  std::string body;  // the body's id
  uint64_t offset = 0;
  uint64_t total = 0;
  bool first() const { return offset == 0; }
};

/// Why a command's body is refused before a byte of it is read, from what the
/// command takes and the body's announced length; nothing when it may be read.
std::optional<std::string> refuse_body(const std::string& name, Body takes, std::optional<uint64_t> length);

/// The announced body length: decimal digits only, nothing else.
std::optional<uint64_t> parse_body_length(std::string_view text);

/// The key that tells the channel's own requests from anything else a page
/// sends: random for each run, known only to the host and to the channel's
/// script in a world of its own, which no page script can reach.
class ChannelKey {
 public:
  static ChannelKey random();
  explicit ChannelKey(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  /// Compares in a time that does not depend on where the texts differ.
  bool admits(std::string_view presented) const;

 private:
  std::string text_;
};

/// A command's answer: a JSON value, or a message text for people.
struct CommandResult {
  bool ok = true;
  std::string text;  // JSON when ok, the message otherwise
  static CommandResult value(std::string json) { return {true, std::move(json)}; }
  static CommandResult error(std::string message) { return {false, std::move(message)}; }
};

using Reply = std::function<void(CommandResult)>;
using Handler = std::function<void(CommandCall, Reply)>;

/// Named commands. A handler answers through `reply` exactly once, now or
/// later (commands that wait for a dialog or the network answer later).
class CommandTable {
 public:
  void add(const std::string& name, Handler handler, Body takes = Body::none) {
    handlers_[name] = {std::move(handler), takes};
  }
  bool has(const std::string& name) const { return handlers_.count(name) > 0; }
  /// What a known command takes; nothing for an unknown name.
  std::optional<Body> takes(const std::string& name) const;
  void dispatch(CommandCall call, Reply reply) const;

 private:
  struct Entry {
    Handler handler;
    Body takes;
  };
  std::map<std::string, Entry> handlers_;
};

/// What becomes of a request to a command, before a byte of its body is
/// read: refused with a message, or read (`length` bytes) and dispatched.
struct Intake {
  std::optional<std::string> refused;
  uint64_t length = 0;
  std::optional<Piece> piece = std::nullopt;  // for a command that takes bytes
};

/// The intake of one request: only from the own origin, only through the
/// channel (its key), only a known command, and only a body the command
/// takes, of the announced length; bytes only in pieces, each within
/// kPieceLimit and the whole within kFileBodyLimit. `headers` are the
/// request's, their names in lower case.
Intake admit_command(const CommandTable& table, const ChannelKey& key, std::string_view own_origin,
                     const std::string& name, const std::map<std::string, std::string>& headers);

/// Requests come only from the application's own pages: an Origin, when
/// present, must be the own origin, and the Referer must lie under it.
bool is_own_sender(const std::optional<std::string>& origin, const std::optional<std::string>& referer,
                   std::string_view own_origin);

/// The name `save_file` writes under: the "x-filename" header percent-decoded,
/// its last path part, control and reserved characters dropped, white space
/// and dots trimmed, at most 120 characters and `max_bytes` bytes (the
/// folder's own limit); "kernwell" when nothing is left. A longer name keeps
/// its extension and gives up the end of its stem for "-" and a short hash of
/// the whole name, so two long names never save into one file.
std::string clean_file_name(const std::optional<std::string>& header, size_t max_bytes = 255);

/// A cleaned name shortened the same way to fit a folder whose limit is
/// `max_bytes`; a name that fits stays as it is.
std::string fit_file_name(const std::string& name, size_t max_bytes);

/// CON, PRN, AUX, NUL, COM1-9 and LPT1-9, in any case, with or without an
/// extension: names Windows keeps for devices (they get a leading "_" there).
bool is_reserved_device_name(const std::string& name);

/// The file-type filter a Save dialog offers for a name: its extension, or
/// nothing when the name has none.
std::optional<std::string> file_extension(const std::string& name);

/// A URL's scheme in lower case, when the text is an absolute address.
std::optional<std::string> url_scheme(std::string_view url);

enum class Navigation { allow, open_outside, cancel };

/// Where an address belongs: the own origin (exactly kernwell://localhost, no
/// port, the host as written), about:blank, about:srcdoc, data: addresses and
/// blob: addresses of the own origin stay in the window; other web and mail
/// addresses belong outside; anything else is cancelled.
Navigation navigation_policy(std::string_view url);

/// True for an address of the application's own origin, exactly as written.
bool is_own_address(std::string_view url);

/// The decision for one navigation. An address that belongs outside opens
/// there only when the window's top page navigates and the person made it
/// (a click, not a script on its own); otherwise it is cancelled silently, and
/// a frame never opens anything outside. The top page never leaves the own
/// origin in the window: about:, data: and blob: addresses load only in frames.
Navigation decide_navigation(std::string_view url, bool top_page, bool user_gesture);

}  // namespace kernwell
