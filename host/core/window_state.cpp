/*
 * Converts the window state to JSON and back with nlohmann::json, saves it through a temporary
 * file and a rename, and moves an off-screen position back onto a monitor. Parsing never throws: a
 * missing or malformed value falls back to the WindowState default for that field alone.
 */
#include "window_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kernwell {

using nlohmann::json;

std::string window_state_json(const WindowState& s) {
  json j = {{"width", s.width},         {"height", s.height},       {"maximized", s.maximized},
            {"visible", s.visible},     {"decorated", s.decorated}, {"fullscreen", s.fullscreen}};
  // A position is written only as a pair, which matches the parser, since it keeps x and y only
  // when both are valid.
  if (s.x && s.y) {
    j["x"] = *s.x;
    j["y"] = *s.y;
  }
  return j.dump(2) + "\n";
}

WindowState parse_window_state(const std::string& text) {
  WindowState s;
  // With false as the third argument, parse returns a discarded value instead of throwing; that
  // value is not an object, so damaged text gives the default state.
  json j = json::parse(text, nullptr, false);
  if (!j.is_object()) return s;
  auto integer = [&](const char* key) -> std::optional<int> {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    long long v = it->get<long long>();
    // Integers outside ±100000 count as absent, so the narrowing to int below never loses range.
    if (v < -100000 || v > 100000) return std::nullopt;
    return static_cast<int>(v);
  };
  auto flag = [&](const char* key, bool fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : fallback;
  };
  // Sizes are only raised, never lowered: a width of 200 becomes 380.
  if (auto w = integer("width")) s.width = std::max(*w, kMinWidth);
  if (auto h = integer("height")) s.height = std::max(*h, kMinHeight);
  auto x = integer("x"), y = integer("y");
  if (x && y) {
    s.x = x;
    s.y = y;
  }
  s.maximized = flag("maximized", false);
  s.visible = flag("visible", true);
  s.decorated = flag("decorated", true);
  s.fullscreen = flag("fullscreen", false);
  return s;
}

WindowState load_window_state(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return WindowState{};
  std::stringstream buffer;
  buffer << in.rdbuf();
  return parse_window_state(buffer.str());
}

std::optional<std::string> save_window_state(const std::filesystem::path& file, const WindowState& state) {
  std::error_code ec;
  // A failure to create the folder is ignored here; the write below then fails and reports it.
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return "couldn't write " + temp.string();
    out << window_state_json(state);
    out.flush();
    if (!out) return "couldn't write " + temp.string();
  }
  // The rename happens only after the temporary was flushed and closed at the end of the block
  // above, so the old file stays whole until then.
  std::filesystem::rename(temp, file, ec);
  if (ec) return "couldn't write " + file.string() + ": " + ec.message();
  return std::nullopt;
}

// Example: with one work area {0,0,1920,1040} and a 1280×860 window at x=5000, y=100, the overlap
// width is 1920-5000, which is negative, so the window is moved to x=(1920-1280)/2=320 and
// y=(1040-860)/2=90.
WindowState fit_to_monitors(WindowState s, const std::vector<Rect>& areas) {
  if (!s.x || !s.y || areas.empty()) return s;
  Rect title{*s.x, *s.y, s.width, 32};
  auto overlaps = [&](const Rect& a) {
    int w = std::min(title.x + title.width, a.x + a.width) - std::max(title.x, a.x);
    int h = std::min(title.y + title.height, a.y + a.height) - std::max(title.y, a.y);
    return w >= 48 && h >= 16;  // enough of the title strip to grab
  };
  if (std::any_of(areas.begin(), areas.end(), overlaps)) return s;
  const Rect& a = areas.front();
  // Shrinks the window to the first area but never below the minimums, even on a smaller area; the
  // max(0, …) below then puts a window that is still larger at the area's top-left corner.
  s.width = std::clamp(s.width, kMinWidth, std::max(kMinWidth, a.width));
  s.height = std::clamp(s.height, kMinHeight, std::max(kMinHeight, a.height));
  s.x = a.x + std::max(0, (a.width - s.width) / 2);
  s.y = a.y + std::max(0, (a.height - s.height) / 2);
  return s;
}

}  // namespace kernwell
