// The command channel's portable half: which senders may call, the table of
// named commands, and the rules of the file and link commands.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kernwell {

/// One command as it arrived: its name, its body (JSON text or raw bytes) and
/// its request headers (names in lower case).
struct CommandCall {
  std::string name;
  std::vector<uint8_t> body;
  bool raw = false;  // the body is the page's bytes, not JSON arguments
  std::map<std::string, std::string> headers;
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const { return headers.count(name) > 0; }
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
  void add(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }
  bool has(const std::string& name) const { return handlers_.count(name) > 0; }
  void dispatch(CommandCall call, Reply reply) const;

 private:
  std::map<std::string, Handler> handlers_;
};

/// Requests come only from the application's own pages: an Origin, when
/// present, must be the own origin, and the Referer must lie under it.
bool is_own_sender(const std::optional<std::string>& origin, const std::optional<std::string>& referer,
                   std::string_view own_origin);

/// The name `save_file` writes under: the "x-filename" header percent-decoded,
/// its last path part, control and reserved characters dropped, white space
/// and dots trimmed, at most 120 characters and 255 bytes; "kernwell" when
/// nothing is left.
std::string clean_file_name(const std::optional<std::string>& header);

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

/// The decision for one navigation. An address that belongs outside opens
/// there only when the window's top page navigates and the person made it
/// (a click, not a script on its own); otherwise it is cancelled silently, and
/// a frame never opens anything outside. A blob: address never replaces the
/// top page (frames keep them).
Navigation decide_navigation(std::string_view url, bool top_page, bool user_gesture);

}  // namespace kernwell
