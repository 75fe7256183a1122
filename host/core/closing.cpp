/*
 * Moves the window from open to asking or closed, and from asking to closed; once closed, both
 * calls answer none, so close is returned at most once.
 */
#include "closing.h"

namespace kernwell {

Closing::Step Closing::request(bool at_once) {
  switch (state_) {
    case State::open:
      state_ = at_once ? State::closed : State::asking;
      return at_once ? Step::close : Step::ask_pages;
    case State::asking:
      state_ = State::closed;
      return Step::close;
    case State::closed:
      break;
  }
  return Step::none;
}

Closing::Step Closing::settled() {
  if (state_ != State::asking) return Step::none;
  state_ = State::closed;
  return Step::close;
}

}  // namespace kernwell
