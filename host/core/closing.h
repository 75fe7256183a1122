// Closing the window: the pages get a bounded turn to keep their work first.
#pragma once

namespace kernwell {

/// How long the window waits for the pages to keep their work before it
/// closes anyway (the tab shell waits as long for each of its pages).
inline constexpr unsigned kKeepBoundMs = 5000;

/// The steps of closing the window. The first request (the close button, a
/// quit, a polite signal from the system, a restart into a new version) asks
/// the pages to keep their work; their answer, the bound running out or a
/// second request then closes the window, once.
class Closing {
 public:
  enum class Step {
    ask_pages,  // ask the pages, and start the bound
    close,      // close the window now
    none,       // already under way: nothing more to do
  };

  /// Someone asked for the window to close; `at_once` skips the pages' turn
  /// (for a caller that ends the process right after asking).
  Step request(bool at_once = false);
  /// The pages answered (or failed to), or the bound ran out.
  Step settled();

  bool asking() const { return state_ == State::asking; }
  bool closed() const { return state_ == State::closed; }

 private:
  enum class State { open, asking, closed };
  State state_ = State::open;
};

}  // namespace kernwell
