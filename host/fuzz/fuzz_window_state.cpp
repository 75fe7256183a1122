// The window-state file, as the window reads it at start.
#include <algorithm>

#include "fuzz.h"
#include "window_state.h"

using namespace kernwell;
using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WindowState state = parse_window_state(std::string(fuzz::text(data, size)));
  check(state.width >= kMinWidth && state.height >= kMinHeight, "the window never starts below its minimum");
  check(state.x.has_value() == state.y.has_value(), "a position has both coordinates or none");
  check(parse_window_state(window_state_json(state)) == state, "a state written reads back the same");
  // Whatever was remembered, the window comes back onto a monitor.
  std::vector<Rect> monitors{{0, 0, 1600, 1000}, {1600, 0, 1280, 1024}};
  WindowState placed = fit_to_monitors(state, monitors);
  // Only a state with a position is checked; x and y come together, as checked above.
  if (placed.x) {
    bool seen = false;
    for (const Rect& m : monitors) {
      // Overlap of a 32-pixel strip at the window's top with each monitor: x=1580, width 800 gives
      // 20 pixels on the first monitor, 780 on the second.
      int w = std::min(*placed.x + placed.width, m.x + m.width) - std::max(*placed.x, m.x);
      int h = std::min(*placed.y + 32, m.y + m.height) - std::max(*placed.y, m.y);
      // At least 48 by 16 pixels on one monitor counts as grabbable.
      seen = seen || (w >= 48 && h >= 16);
    }
    check(seen, "enough of the title strip to grab is on a monitor");
  }
  return 0;
}
