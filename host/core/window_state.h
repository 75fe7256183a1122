// The window's remembered state: size, position, maximised, visible,
// decorated and full screen, kept in ".window-state.json".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kernwell {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct WindowState {
  int width = 1280;
  int height = 860;
  std::optional<int> x, y;  // absent until the window has been placed once
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};

inline constexpr int kMinWidth = 380;
inline constexpr int kMinHeight = 560;
inline constexpr const char* kWindowStateFile = ".window-state.json";

/// Reads the state file. A missing, unreadable or damaged file, or one with
/// values of the wrong kind, reads as the first-start state; sizes below the
/// minimum are raised to it.
WindowState load_window_state(const std::filesystem::path& file);

/// Writes the state through a temporary file and a rename, so a crash never
/// leaves half a file. Returns an error text on failure.
std::optional<std::string> save_window_state(const std::filesystem::path& file, const WindowState& state);

std::string window_state_json(const WindowState& state);
WindowState parse_window_state(const std::string& text);

/// Pulls a remembered position back onto a visible monitor: when the window's
/// title strip (its top 32 pixels) lies on no monitor's work area, the window
/// is centred on the first monitor and shrunk to fit it.
WindowState fit_to_monitors(WindowState state, const std::vector<Rect>& work_areas);

}  // namespace kernwell
