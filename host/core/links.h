// Links that leave the application: the form handed to the system's link
// opener, and how often it may be asked.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kernwell {

/// A link checked for the opener: its normalised form, or the message for
/// people when it may not leave.
struct ExternalLink {
  bool ok = false;
  std::string text;  // the normalised address when ok, the message otherwise
};

/// Parses a web ("http", "https") or mail ("mailto") address, or a phone
/// ("tel") address when `phone` is set, and writes it out normalised: the
/// scheme and host in lower case (international hosts in their ASCII form),
/// a default port dropped, "." and ".." path parts resolved, and every space,
/// control and non-ASCII character percent-encoded. Mail links lose their
/// "attach" and "attachment" fields, which some mail programs read as a file
/// to attach. "not a link" when it cannot be parsed; "only web and mail links
/// open outside kernwell" for any other scheme.
ExternalLink normalize_external_link(std::string_view url, bool phone = false);

/// The most links the opener hands to the system in any one second, whoever
/// asks: a page can never flood the person's browser.
inline constexpr size_t kLinksPerSecond = 3;

/// Counts the links opened in the last second.
class LinkRateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  /// True (and counted) when one more link may open at `now`.
  bool admit(Clock::time_point now);

 private:
  std::deque<Clock::time_point> recent_;
};

/// How long a person's press or key in the window lets a page open one link
/// outside: the engine's own transient activation.
inline constexpr std::chrono::seconds kActivationWindow{5};

/// The person's last real input in the window (a press of a mouse button, a
/// key other than Esc or a modifier, a touch). Each input lets at most one
/// link open outside, within kActivationWindow: a page script on its own (a
/// click it makes, a timer, a frame) never opens the person's browser.
class UserActivation {
 public:
  using Clock = std::chrono::steady_clock;
  void note_input(Clock::time_point now) { last_ = now; }
  /// True (and used up) when an input came within the window before `now`
  /// and nothing has opened since.
  bool consume(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_;
};

}  // namespace kernwell
