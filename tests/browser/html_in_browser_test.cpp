// The HTML snapshot drawn by a real browser: a screenshot must show every cell's colours where
// the cell is, on a grid of 8x16-pixel cells, whatever glyphs the browser's fonts lack.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browser/browser_command.h"
#include "host/headless/snapshot.h"
#include "host/text/glyphs.h"
#include "pc/temp_folder.h"
#include "picture/decoded_png.h"

extern char** environ;

namespace host::text {
void PrintTo(const Rgb& rgb, std::ostream* out) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
  *out << text;
}
}  // namespace host::text

namespace {

using vuepage::testing::DecodedPng;

using host::headless::ScreenImage;
using host::text::Rgb;
using pc::bios::Cell;
using vuepage::testing::TempFolder;

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kColumns = 40;
constexpr int kRows = 6;

// Runs the browser on the page, bounded in time, and decodes its screenshot.
DecodedPng TakeScreenshot(const TempFolder& folder, const std::string& page) {
  const std::string html = folder.Write("screen.html", page).string();
  const std::string png = (folder.Path() / "shot.png").string();
  std::vector<std::string> arguments = vuepage::testing::BrowserCommand(
      folder.MakeFolder("profile").string(),
      {"--hide-scrollbars", "--force-device-scale-factor=1", "--window-size=800,600",
       "--screenshot=" + png, "file://" + html});
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string log = (folder.Path() / "browser.log").string();
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "timeout", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start the browser";
    return {};
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "chromium-headless-shell failed (status " << status
                  << "); is the package installed?\n"
                  << TempFolder::Read(log);
    return {};
  }
  return vuepage::testing::DecodePngFile(png);
}

// Where the screen starts: the first pixel, reading row by row, that is not the page's own
// background.
std::pair<int, int> ScreenOrigin(const DecodedPng& shot, Rgb pageBackground) {
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      if (shot.At(x, y) != pageBackground) return {x, y};
    }
  }
  return {0, 0};
}

// A screen of known colours: blanks on every background (blink bit set on the top row, so
// that the setting decides them), full blocks in every foreground, the control-range and
// line-drawing glyphs, which most fonts lack or draw wider, followed by cells whose colour
// shows where the grid has got to, and the cursor on a blank.
ScreenImage KnownColours() {
  ScreenImage screen = host::headless::BlankScreen(kColumns, kRows);
  for (int i = 0; i < 8; ++i) {
    screen.At(0, i) = Cell{' ', static_cast<uint8_t>(i << 4 | 0x07)};
    screen.At(0, 8 + i) = Cell{' ', static_cast<uint8_t>(0x80 | i << 4 | 0x07)};
  }
  for (int i = 0; i < 16; ++i) screen.At(1, i) = Cell{0xDB, static_cast<uint8_t>(0x10 | i)};
  for (int i = 0; i < 31; ++i) screen.At(2, i) = Cell{static_cast<uint8_t>(1 + i), 0x07};
  screen.At(2, 31) = Cell{' ', 0x40};
  for (int i = 0; i < 32; ++i) screen.At(3, i) = Cell{static_cast<uint8_t>(0xB0 + i), 0x0A};
  screen.At(3, 32) = Cell{' ', 0x20};
  screen.At(3, 39) = Cell{' ', 0x50};
  screen.At(4, 2) = Cell{' ', 0x1E};
  screen.cursorRow = 4;
  screen.cursorColumn = 2;
  screen.At(5, 39) = Cell{' ', 0x30};
  return screen;
}

struct Probe {
  const char* what;
  int row;
  int column;
  int y;  // pixel row inside the cell
  uint8_t colour;
};

struct BrowserCase {
  const char* name;
  bool brightBackgrounds;
};

class HtmlInBrowser : public ::testing::TestWithParam<BrowserCase> {};

TEST_P(HtmlInBrowser, CellsShowTheirColoursOnTheGrid) {
  TempFolder folder;
  host::headless::SnapshotStyle style;
  style.brightBackgrounds = GetParam().brightBackgrounds;
  const DecodedPng shot =
      TakeScreenshot(folder, host::headless::HtmlSnapshot(KnownColours(), style));
  ASSERT_GT(shot.width, 0);
  const auto& palette = host::text::VgaPalette();
  const auto [left, top] = ScreenOrigin(shot, Rgb{0x20, 0x20, 0x20});

  std::vector<Probe> probes;
  for (int i = 0; i < 8; ++i) {
    probes.push_back({"background", 0, i, 8, static_cast<uint8_t>(i)});
    probes.push_back({"blink-bit background", 0, 8 + i, 8,
                      static_cast<uint8_t>(style.brightBackgrounds ? 8 + i : i)});
  }
  for (int i = 0; i < 16; ++i) probes.push_back({"full block", 1, i, 8, static_cast<uint8_t>(i)});
  probes.push_back({"after the control-range glyphs", 2, 31, 8, 4});
  probes.push_back({"after the line-drawing glyphs", 3, 32, 8, 2});
  probes.push_back({"last column", 3, 39, 8, 5});
  probes.push_back({"cursor cell", 4, 2, 4, 1});
  probes.push_back({"cursor line", 4, 2, 15, 14});
  probes.push_back({"above the last row", 4, 39, 15, 0});
  probes.push_back({"last row", 5, 39, 8, 3});
  probes.push_back({"left of the last row", 5, 38, 8, 0});
  for (const Probe& probe : probes) {
    const int x = left + probe.column * kCellWidth + kCellWidth / 2;
    const int y = top + probe.row * kCellHeight + probe.y;
    ASSERT_LT(x, shot.width);
    ASSERT_LT(y, shot.height);
    EXPECT_EQ(shot.At(x, y), palette[probe.colour])
        << probe.what << " at row " << probe.row << " column " << probe.column;
  }
  // The screen is exactly its cells: the page's own background right and below it.
  EXPECT_EQ(shot.At(left + kColumns * kCellWidth, top + 8), (Rgb{0x20, 0x20, 0x20}));
  EXPECT_EQ(shot.At(left + 4, top + kRows * kCellHeight), (Rgb{0x20, 0x20, 0x20}));
}

INSTANTIATE_TEST_SUITE_P(Styles, HtmlInBrowser,
                         ::testing::Values(BrowserCase{"Blinking", false},
                                           BrowserCase{"BrightBackgrounds", true}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
