#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "window_state.h"

namespace fs = std::filesystem;
using namespace kernwell;

namespace {
fs::path temp_file(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("kernwell-state-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir / name;
}
}  // namespace

TEST(WindowState, WrittenStateReadsBackWhole) {
  fs::path file = temp_file("sub/dir/.window-state.json");
  fs::remove_all(file.parent_path());
  WindowState s;
  s.width = 1011;
  s.height = 777;
  s.x = -1900;  // a monitor left of the primary one
  s.y = 40;
  s.maximized = true;
  s.fullscreen = true;
  s.decorated = false;
  s.visible = true;
  ASSERT_FALSE(save_window_state(file, s));  // creates the folders
  EXPECT_EQ(load_window_state(file), s);
  EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
}

TEST(WindowState, MissingOrDamagedFilesReadAsTheFirstStart) {
  WindowState first;
  EXPECT_EQ(first.width, 1280);
  EXPECT_EQ(first.height, 860);
  EXPECT_EQ(load_window_state(temp_file("absent.json")), first);
  for (const char* text : {"", "not json", "[1,2]", "{\"width\": \"wide\"}", "{\"width\": 1e99}", "\xff\xfe"}) {
    WindowState s = parse_window_state(text);
    EXPECT_EQ(s, first) << text;
  }
}

TEST(WindowState, OddValuesAreRepairedOneByOne) {
  WindowState s = parse_window_state(R"({"width": 100, "height": 9000, "x": 5, "maximized": "yes", "fullscreen": true})");
  EXPECT_EQ(s.width, kMinWidth);   // raised to the minimum
  EXPECT_EQ(s.height, 9000);
  EXPECT_FALSE(s.x);               // a position needs both numbers
  EXPECT_FALSE(s.maximized);       // not a boolean: the default
  EXPECT_TRUE(s.fullscreen);
}

TEST(WindowState, APositionOnAMonitorThatIsGoneComesBack) {
  std::vector<Rect> monitors{{0, 0, 1920, 1080}};
  WindowState s;
  s.width = 1280;
  s.height = 860;
  s.x = 2500;  // was on a second monitor, now unplugged
  s.y = 100;
  WindowState fitted = fit_to_monitors(s, monitors);
  EXPECT_EQ(*fitted.x, (1920 - 1280) / 2);
  EXPECT_EQ(*fitted.y, (1080 - 860) / 2);

  s.x = 1900;  // only a sliver of the title strip is on screen: too little to grab
  EXPECT_NE(*fit_to_monitors(s, monitors).x, 1900);
  s.x = 100;   // fully visible stays where it was
  EXPECT_EQ(fit_to_monitors(s, monitors), s);

  WindowState big = s;  // larger than the only monitor: shrunk to it
  big.width = 4000;
  big.height = 3000;
  big.x = 5000;
  WindowState shrunk = fit_to_monitors(big, {{0, 0, 1366, 768}});
  EXPECT_EQ(shrunk.width, 1366);
  EXPECT_EQ(shrunk.height, 768);
  EXPECT_EQ(*shrunk.x, 0);
}
